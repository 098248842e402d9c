// Feeds arbitrary bytes to the text map reader through a legend of walls,
// floors, spawn points and a maker, then checks what the reader promises: a
// map read has rows of one width made of legend characters only, its spawn
// points and terrain agree with its characters; a map refused keeps the map
// read before, and the quiet and the logging reader agree on the outcome.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <zephel/core/LogManager.h>
#include <zephel/grid/TextMap.h>

namespace {

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "TextMapFuzz: %s\n", what);
    std::abort();
  }
}

const zp::MapLegend& legend() {
  static const zp::MapLegend made = [] {
    zp::MapLegend l;
    l.addWall('#');
    l.addFloor('.');
    l.addFloor(' ');
    l.addSpawn('P', "player");
    l.addSpawn('G', "guard");
    l.addMaker('o', [](zp::Vector) { return nullptr; });
    return l;
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zp::TextMap map;
  check(map.parse("#P#\n", legend()) == 0, "the known map was refused");

  zp::TextMapError error;
  const int quiet = map.parse(text, legend(), error);
  zp::TextMap again;
  const int logged = again.parse(text, legend());
  check(quiet == logged, "the quiet and the logging reader disagree");

  if (quiet != 0) {
    check(map.getWidth() == 3 && map.getHeight() == 1 && map.getSpawns("player").size() == 1,
          "a refused map changed the map read before");
    check(!error.reason.empty(), "a refusal without a reason");
    check(error.line >= 0 && error.column >= 0, "a negative line or column");
    return 0;
  }
  check(map.getHeight() >= 1 && map.getWidth() >= 1, "a map read has no cells");
  size_t players = 0;
  size_t guards = 0;
  const zp::TerrainMap terrain = map.toTerrain();
  check(terrain.getWidth() == map.getWidth() && terrain.getHeight() == map.getHeight(), "terrain of another size");
  for (int y = 0; y < map.getHeight(); y++) {
    for (int x = 0; x < map.getWidth(); x++) {
      const char c = map.getCharacter(x, y);
      check(legend().getKind(c) != zp::MapLegend::UNKNOWN, "a character outside the legend was read");
      check(map.isWall(x, y) == (c == '#'), "a wall where the map has none, or none where it has one");
      check((terrain.get(x, y) == zp::Terrain::WALL) == (c == '#'), "terrain disagrees with the map");
      players += c == 'P' ? 1 : 0;
      guards += c == 'G' ? 1 : 0;
    }
    check(map.getCharacter(map.getWidth(), y) == '\0', "a cell past the row's end");
  }
  check(map.getSpawns("player").size() == players && map.getSpawns("guard").size() == guards,
        "spawn points disagree with the map");
  return 0;
}

// A map from text: characters read through a legend into walls, floors,
// spawn points and objects made; malformed maps refused by line and column
// with one line; the walls built as HARD objects that stop what walks into
// them.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Config.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/grid/MapGenerator.h>
#include <zephel/grid/TextMap.h>
#include <zephel/world/WorldManager.h>
#include "WorldFixture.h"

namespace {

// Each test gets a fresh legend in which '#' is wall, '.' and ' ' are both floor, 'P' and 'G' are
// named spawn points, 'o' makes a coin and '?' has a maker that makes nothing.
class TextMapTest : public zp_test::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    legend.addWall('#');
    legend.addFloor('.');
    legend.addFloor(' ');
    legend.addSpawn('P', "player");
    legend.addSpawn('G', "guard");
    // The maker records the cell it was asked for before making the coin, so a test can check
    // where build placed it.
    legend.addMaker('o', [this](zp::Vector position) {
      made_at.push_back(position);
      auto* p_coin = new zp::Object;
      p_coin->setType("Coin");
      // The coin is SOFT, so the HARD walker in the build test can step onto its cell at (12,3).
      p_coin->setSolidness(zp::SOFT);
      p_coin->setPosition(position);
      return p_coin;
    });
    // A maker that returns no object: build still succeeds and simply counts nothing for this
    // cell, which is why the build test gets 6 and not 7.
    legend.addMaker('?', [](zp::Vector) { return nullptr; });
  }
  // Scans every object the world manager lists and keeps those whose type matches exactly, so
  // walls can be found by their "Wall" type.
  std::vector<zp::Object*> ofType(const std::string& type) const {
    std::vector<zp::Object*> found;
    zp::ObjectList all = zp::WorldManager::getInstance().getAllObjects(true);
    zp::ObjectListIterator li(&all);
    for (li.first(); !li.isDone(); li.next())
      if (li.currentObject()->getType() == type) found.push_back(li.currentObject());
    return found;
  }
  zp::MapLegend legend;
  // Filled only by the 'o' maker, in the order build calls it.
  std::vector<zp::Vector> made_at;
};

}  // namespace

TEST_F(TextMapTest, CharactersStandForWhatTheLegendSays) {
  zp::TextMap map;
  // The rows end in "\r\n" and blank lines follow, yet the map is 6 x 4, so neither the carriage
  // returns nor the trailing empty rows become cells.
  ASSERT_EQ(map.parse("######\r\n#P.oG#\r\n# ?G #\r\n######\r\n\n\n", legend), 0);
  EXPECT_EQ(map.getWidth(), 6);
  EXPECT_EQ(map.getHeight(), 4);
  EXPECT_EQ(map.getCharacter(3, 1), 'o');
  // Column 6 is one past the last of six columns, and reading it gives '\0'.
  EXPECT_EQ(map.getCharacter(6, 1), '\0');
  EXPECT_EQ(map.getKind(0, 0), zp::MapLegend::WALL);
  EXPECT_EQ(map.getKind(2, 1), zp::MapLegend::FLOOR);
  EXPECT_EQ(map.getKind(1, 1), zp::MapLegend::SPAWN);
  EXPECT_EQ(map.getKind(3, 1), zp::MapLegend::MAKER);
  EXPECT_EQ(map.getKind(-1, 0), zp::MapLegend::UNKNOWN);
  EXPECT_TRUE(map.isWall(5, 2));
  EXPECT_FALSE(map.isWall(1, 2));
  // Outside the map the kind is UNKNOWN, but isWall still counts it as wall.
  EXPECT_TRUE(map.isWall(-1, 2)) << "outside the map is wall";
  EXPECT_EQ(map.getSpawns("player"), (std::vector<zp::Vector>{zp::Vector(1, 1)}));
  // Spawn points come back in reading order: the 'G' on row 1 comes before the one on row 2.
  EXPECT_EQ(map.getSpawns("guard"), (std::vector<zp::Vector>{zp::Vector(4, 1), zp::Vector(3, 2)}));
  EXPECT_TRUE(map.getSpawns("dragon").empty());
  // Spawns, makers and the blank floor all become plain floor in the terrain, so only '#' stays
  // wall.
  EXPECT_EQ(map.toTerrain().toText(), "######\n#....#\n#....#\n######\n");
  EXPECT_EQ(legend.getSpawnName('G'), "guard");
  EXPECT_EQ(legend.getKind('x'), zp::MapLegend::UNKNOWN);
}

// Each run of wall in a row is one HARD object over exactly its cells; a
// maker's object stands at its cell moved by the origin.
TEST_F(TextMapTest, BuildMakesOneHardWallARunAndTheMakersObjects) {
  zp::TextMap map;
  ASSERT_EQ(map.parse("#####\n#.o?#\n##.##\n", legend), 0);
  const zp::Vector origin(10, 2);
  // Build places the walls and the coin relative to this origin.
  EXPECT_EQ(map.build(origin), 6);  // 3 runs on the first and last rows, 2 on the middle one, and one coin
  // The 'o' sits at map cell (2,1), which plus the origin (10,2) gives (12,3).
  EXPECT_EQ(made_at, (std::vector<zp::Vector>{zp::Vector(12, 3)}));
  std::vector<zp::Object*> walls = ofType("Wall");
  // Top row: one run of five. Middle row: two single cells. Bottom row: two pairs. That makes five
  // walls, which with the one coin give build's 6.
  ASSERT_EQ(walls.size(), 5u);
  std::vector<std::pair<zp::Vector, size_t>> runs;
  for (zp::Object* p_wall : walls) {
    EXPECT_EQ(p_wall->getSolidness(), zp::HARD);
    const auto* p_map_wall = dynamic_cast<zp::MapWall*>(p_wall);
    ASSERT_NE(p_map_wall, nullptr);
    runs.emplace_back(p_wall->getPosition(), p_map_wall->getGlyphs().size());
    EXPECT_EQ(p_map_wall->getGlyphs(), std::u32string(p_map_wall->getGlyphs().size(), U'#'));
  }
  // The comparison depends on order, so it expects the walls to come back in reading order with
  // their positions already moved by the origin.
  EXPECT_EQ(runs, (std::vector<std::pair<zp::Vector, size_t>>{{zp::Vector(10, 2), 5},
                                                              {zp::Vector(10, 3), 1},
                                                              {zp::Vector(14, 3), 1},
                                                              {zp::Vector(10, 4), 2},
                                                              {zp::Vector(13, 4), 2}}));

  // A HARD walker in the corridor is stopped by the wall beside it and
  // walks on along the floor.
  auto* p_walker = new zp_test::Probe("Walker");
  // The walker starts on map cell (1,1), the floor left of the coin.
  p_walker->setPosition(zp::Vector(11, 3));
  zp::WorldManager& world = zp::WorldManager::getInstance();
  EXPECT_EQ(world.moveObject(p_walker, zp::Vector(10, 3)), -1);
  EXPECT_EQ(world.moveObject(p_walker, zp::Vector(11, 2)), -1);
  // Cell (10,4) is the left end of the two-wide bottom-left wall, so the wall's whole run blocks,
  // not just its first glyph.
  EXPECT_EQ(world.moveObject(p_walker, zp::Vector(10, 4)), -1) << "diagonal into the wall below";
  EXPECT_EQ(world.moveObject(p_walker, zp::Vector(12, 3)), 0);
  // From the coin's cell, one step down reaches map cell (2,2), the only floor in the bottom row.
  EXPECT_EQ(world.moveObject(p_walker, zp::Vector(12, 4)), 0) << "the gap in the bottom row";
}

// Line and column count from 1, and 0 means the error belongs to no single line. Rows are measured
// in bytes, so the two-byte "\xC3\xA9" makes a four-cell row.
TEST_F(TextMapTest, MalformedMapsAreRefusedByLineAndColumnWithOneLineAndNothingKept) {
  const struct {
    std::string text;
    std::string message;
    int line;
    int column;
  } cases[] = {
      {"", "TextMap::parse(): Error! The map has no rows.", 0, 0},
      {"\n\r\n\n", "TextMap::parse(): Error! The map has no rows.", 0, 0},
      {"#####\n#P.o#\n####\n", "TextMap::parse(): Error line 3! Row of 4 cells, expected 5.", 3, 0},
      {"###\n\n###\n", "TextMap::parse(): Error line 2! Row of 0 cells, expected 3.", 2, 0},
      {"#####\n#P..#\n#..x#\n", "TextMap::parse(): Error line 3! Unknown character 'x' in column 4.", 3, 4},
      {"#\t#\n", "TextMap::parse(): Error line 1! Unknown byte 0x09 in column 2.", 1, 2},
      {"##\n#\xC3\xA9#\n", "TextMap::parse(): Error line 2! Row of 4 cells, expected 2.", 2, 0},
      {"###\n#\xC3#\n", "TextMap::parse(): Error line 2! Unknown byte 0xC3 in column 2.", 2, 2},
      {std::string("#.\0#", 4), "TextMap::parse(): Error line 1! Unknown byte 0x00 in column 3.", 1, 3},
  };
  // Every case starts from a good one-row map, so the checks below can show that a failed parse
  // keeps what was read before.
  for (const auto& c : cases) {
    zp::TextMap map;
    ASSERT_EQ(map.parse("#P#\n", legend), 0);
    const size_t before = messages().size();
    EXPECT_EQ(map.parse(c.text, legend), -1) << c.message;
    EXPECT_EQ(messagesSince(before), std::vector<std::string>{c.message});
    EXPECT_EQ(map.getWidth(), 3) << "the map read before stays";
    EXPECT_EQ(map.getSpawns("player").size(), 1u);

    // The quiet form says the same without a line in the log.
    zp::TextMapError error;
    // This form fills the error and logs nothing. The message above is rebuilt from it: the line
    // prefix is added only when the line is not 0.
    EXPECT_EQ(map.parse(c.text, legend, error), -1);
    EXPECT_EQ(error.line, c.line) << c.message;
    EXPECT_EQ(error.column, c.column) << c.message;
    const std::string prefix =
        c.line == 0 ? "TextMap::parse(): Error! " : "TextMap::parse(): Error line " + std::to_string(c.line) + "! ";
    EXPECT_EQ(prefix + error.reason, c.message);
    // The one logged line is still the first parse's, so the count stays at 1.
    EXPECT_EQ(messagesSince(before).size(), 1u);
  }
}

TEST_F(TextMapTest, AFileThatCannotBeReadIsRefusedAndAGoodOneLoads) {
  const std::string dir = zp_test::tempDir();
  zp::TextMap map;
  // A missing file and a directory are both refused with the same "Cannot read" message.
  for (const std::string& path : {dir + "/no-such-map.txt", dir}) {
    EXPECT_EQ(map.load(path, legend), -1);
    EXPECT_TRUE(logged("TextMap::load(): Error! Cannot read '" + path + "'.")) << path;
  }
  const std::string bad = dir + "/bad.txt";
  // The temporary stream closes at the end of the statement, so the file is complete before load
  // reads it.
  std::ofstream(bad) << "###\n#Z#\n###\n";
  EXPECT_EQ(map.load(bad, legend), -1);
  // A file that reads but does not parse logs the parser's own message, with its line and column.
  EXPECT_TRUE(logged("TextMap::parse(): Error line 2! Unknown character 'Z' in column 2."));
  const std::string good = dir + "/good.txt";
  std::ofstream(good) << "###\n#P#\n###\n";
  ASSERT_EQ(map.load(good, legend), 0);
  EXPECT_EQ(map.getSpawns("player"), (std::vector<zp::Vector>{zp::Vector(1, 1)}));
}

// The case array is built in order, so each add call runs exactly once, before any check.
TEST_F(TextMapTest, ALegendRefusesCharactersTakenOrUnfitAndEmptyEntries) {
  zp::MapLegend own;
  ASSERT_EQ(own.addWall('#'), 0);
  const struct {
    int result;
    std::string message;
  } cases[] = {
      {own.addFloor('#'), "MapLegend: Error! Character '#' already stands for something."},
      {own.addSpawn('#', "player"), "MapLegend: Error! Character '#' already stands for something."},
      {own.addFloor('\n'), "MapLegend: Error! Byte 10 cannot stand in a map."},
      {own.addWall('\r'), "MapLegend: Error! Byte 13 cannot stand in a map."},
      {own.addFloor('\xE9'), "MapLegend: Error! Byte 233 cannot stand in a map."},
      {own.addSpawn('P', ""), "MapLegend::addSpawn(): Error! Spawn point 'P' has no name."},
      {own.addMaker('o', zp::MapMaker()), "MapLegend::addMaker(): Error! Maker of 'o' is empty."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, -1) << c.message;
    // Both '#' cases log the same text, so that text is found twice; every other message is found
    // once.
    EXPECT_EQ(countLogged(c.message), c.message.find("'#'") != std::string::npos ? 2 : 1) << c.message;
  }
  EXPECT_EQ(own.getKind('#'), zp::MapLegend::WALL);
  // The refused entries left nothing behind: 'P' and 'o' are still unknown.
  EXPECT_EQ(own.getKind('P'), zp::MapLegend::UNKNOWN);
  EXPECT_EQ(own.getKind('o'), zp::MapLegend::UNKNOWN);
}

TEST_F(TextMapTest, NothingIsBuiltWithoutTheWorld) {
  zp::TextMap map;
  ASSERT_EQ(map.parse("#o#\n", legend), 0);
  // With the world stopped, build must refuse before calling any maker.
  zp::WorldManager::getInstance().shutDown();
  EXPECT_EQ(map.build(), -1);
  EXPECT_TRUE(logged("TextMap::build(): Error! The world manager is not started."));
  EXPECT_TRUE(made_at.empty());
  // Restarts the world manager that this test stopped.
  ASSERT_EQ(zp::WorldManager::getInstance().startUp(), 0);
}

// A generated map, saved as text, loads with a legend of its three
// characters and gives back the same walls.
TEST_F(TextMapTest, AGeneratedMapLoadsAsItWasMade) {
  zp::TerrainMap generated;
  ASSERT_EQ(zp::generateRooms(generated, 50, 20, 8), 0);
  zp::MapLegend rooms;
  rooms.addWall('#');
  rooms.addFloor('.');
  // Generated room maps draw doors as '+', and the legend reads them as floor.
  rooms.addFloor('+');
  const std::string path = zp_test::tempDir() + "/generated.txt";
  std::ofstream(path) << generated.toText();
  zp::TextMap map;
  ASSERT_EQ(map.load(path, rooms), 0);
  // The terrain brings doors back only as floor, so the original is drawn with '.' for both floor
  // and doors before comparing.
  EXPECT_EQ(map.toTerrain().toText(), generated.toText('#', '.', '.'));
}

// Headless, the frame shows each wall cell as the map's character in the
// legend's colours, where the map was built.
TEST_F(TextMapTest, WallsAreDrawnAsTheMapsCharacterInTheLegendsColours) {
  // Headless, the display starts without a window, and its cells can still be read back after a
  // frame.
  zp::Config::getInstance().loadConfig("headless:true,");
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  ASSERT_EQ(display.startUp(), 0);
  zp::MapLegend coloured;
  coloured.addWall('%', zp::Rgba(10, 200, 30), zp::Rgba(40, 0, 60));
  coloured.addFloor('.');
  zp::TextMap map;
  ASSERT_EQ(map.parse("%%%\n%.%\n", coloured), 0);
  // Three walls: one run of three on the top row, and two single cells on the row below.
  ASSERT_EQ(map.build(zp::Vector(4, 6)), 3);
  zp::WorldManager::getInstance().draw();
  display.presentFrame();
  std::string shown;
  for (int y = 6; y < 8; y++) {
    // Columns 3 and 7 lie just outside the built map, so the blank margins show nothing was drawn
    // past it.
    for (int x = 3; x < 8; x++) {
      zp::ScreenCell cell;
      ASSERT_TRUE(display.getScreenCell(x, y, cell));
      // A cell with no character is read as a space.
      shown += cell.ch == 0 ? ' ' : static_cast<char>(cell.ch);
      if (cell.ch == U'%') {
        EXPECT_EQ(cell.ink, zp::Rgba(10, 200, 30)) << x << "," << y;
        EXPECT_EQ(cell.paper, zp::Rgba(40, 0, 60)) << x << "," << y;
      }
    }
    shown += '\n';
  }
  EXPECT_EQ(shown, " %%% \n % % \n");
  display.shutDown();
  // Resets the configuration so the headless setting does not carry into other tests.
  zp::Config::getInstance().reset();
}

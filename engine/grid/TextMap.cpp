/*
 * Reads a character map, a text in which each printable character stands for a floor, a wall, a
 * named spawn point or a maker function as a MapLegend says, and turns it into terrain, spawn
 * positions or world objects. A legend is filled first through its add methods. load reads a file,
 * and parse checks every row against the legend, keeping the rows and a copy of that legend only
 * when the whole text passes. The queries then answer per cell, and isWall counts a cell off the
 * map as wall. build needs a started world manager and makes one MapWall for each horizontal run
 * of a wall character, plus whatever the makers return.
 */
#include <zephel/grid/TextMap.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <zephel/core/LogManager.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/world/WorldManager.h>

namespace zp {

namespace {

// Printable ASCII, 0x20 to 0x7E, so '\0', '\n' and '\r' are excluded; getKind relies on '\0' never
// being a legend character.
bool printable(char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

MapLegend::MapLegend() = default;

int MapLegend::addEntry(char c, Entry entry) {
  // A non-printable byte could never be read back from a map, since parse splits rows at '\n' and
  // strips '\r'.
  if (!printable(c)) {
    LogManager::getInstance().writeLog("MapLegend: Error! Byte %d cannot stand in a map.",
                                       static_cast<int>(static_cast<unsigned char>(c)));
    return -1;
  }
  // A repeated character is refused and its first entry is kept unchanged.
  if (entries.count(c) != 0) {
    LogManager::getInstance().writeLog("MapLegend: Error! Character '%c' already stands for something.", c);
    return -1;
  }
  entries[c] = std::move(entry);
  return 0;
}

int MapLegend::addFloor(char c) {
  Entry entry;
  entry.kind = FLOOR;
  return addEntry(c, entry);
}

int MapLegend::addWall(char c, Rgba ink, Rgba paper) {
  Entry entry;
  entry.kind = WALL;
  entry.ink = ink;
  entry.paper = paper;
  return addEntry(c, entry);
}

int MapLegend::addSpawn(char c, const std::string& name) {
  // A spawn must have a non-empty name; a refused call leaves the legend unchanged.
  if (name.empty()) {
    LogManager::getInstance().writeLog("MapLegend::addSpawn(): Error! Spawn point '%c' has no name.", c);
    return -1;
  }
  Entry entry;
  entry.kind = SPAWN;
  entry.name = name;
  return addEntry(c, entry);
}

int MapLegend::addMaker(char c, MapMaker maker) {
  if (!maker) {
    LogManager::getInstance().writeLog("MapLegend::addMaker(): Error! Maker of '%c' is empty.", c);
    return -1;
  }
  Entry entry;
  entry.kind = MAKER;
  entry.maker = std::move(maker);
  return addEntry(c, entry);
}

const MapLegend::Entry* MapLegend::find(char c) const {
  const auto it = entries.find(c);
  // The pointer points into entries and stays valid only while this legend is not changed.
  return it == entries.end() ? nullptr : &it->second;
}

MapLegend::Kind MapLegend::getKind(char c) const {
  const Entry* p_entry = find(c);
  return p_entry == nullptr ? UNKNOWN : p_entry->kind;
}

std::string MapLegend::getSpawnName(char c) const {
  const Entry* p_entry = find(c);
  return p_entry == nullptr ? std::string() : p_entry->name;
}

TextMap::TextMap() = default;

int TextMap::load(const std::string& filename, const MapLegend& new_legend) {
  // Binary mode keeps the bytes as they are; parse itself strips a '\r' at the end of each row.
  std::ifstream file(filename, std::ios::binary);
  std::stringstream text;
  // A folder opens, and fails at the first read.
  if (!file || !(text << file.rdbuf()) || file.bad()) {
    LogManager::getInstance().writeLog("TextMap::load(): Error! Cannot read '%s'.", filename.c_str());
    return -1;
  }
  return parse(text.str(), new_legend);
}

int TextMap::parse(const std::string& text, const MapLegend& new_legend) {
  TextMapError error;
  if (parse(text, new_legend, error) == 0) return 0;
  LogManager& log_manager = LogManager::getInstance();
  // The reason is one of the texts parse words below; the line is logged
  // whole, as the header lists them.
  if (error.line == 0)
    log_manager.writeLog("TextMap::parse(): Error! %s", error.reason.c_str());
  else
    log_manager.writeLog("TextMap::parse(): Error line %d! %s", error.line, error.reason.c_str());
  return -1;
}

int TextMap::parse(const std::string& text, const MapLegend& new_legend, TextMapError& error) {
  // Reset first, so that on success the line and column keep their default values.
  error = TextMapError();
  std::vector<std::string> new_rows;
  size_t cells = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // A CRLF file reads the same as an LF file: "ab\r\ncd" gives the rows "ab" and "cd".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    cells += line.size();
    // The cap is checked as each row is read, so an oversized text stops early; a text of exactly
    // MAX_MAP_CELLS characters still passes.
    if (cells > static_cast<size_t>(MAX_MAP_CELLS)) {
      char reason[64];
      std::snprintf(reason, sizeof reason, "The map is over %d cells.", MAX_MAP_CELLS);
      error.reason = reason;
      return -1;
    }
    new_rows.push_back(std::move(line));
    start = end + 1;
  }
  // A last line feed ends the last row; it does not start an empty one.
  while (!new_rows.empty() && new_rows.back().empty()) new_rows.pop_back();
  if (new_rows.empty()) {
    error.reason = "The map has no rows.";
    return -1;
  }
  // The first row sets the width that every other row must match; a blank line between rows fails
  // here as a row of 0 cells.
  const size_t width = new_rows[0].size();
  for (size_t y = 0; y < new_rows.size(); y++) {
    const std::string& row = new_rows[y];
    char reason[96];
    if (row.size() != width) {
      std::snprintf(reason, sizeof reason, "Row of %d cells, expected %d.", static_cast<int>(row.size()),
                    static_cast<int>(width));
      // Line numbers are 1-based and match the file's lines, since every line, blank ones too,
      // became a row.
      error.line = static_cast<int>(y) + 1;
      error.reason = reason;
      return -1;
    }
    for (size_t x = 0; x < row.size(); x++) {
      const char c = row[x];
      if (new_legend.getKind(c) != MapLegend::UNKNOWN) continue;
      const int column = static_cast<int>(x) + 1;
      if (printable(c))
        std::snprintf(reason, sizeof reason, "Unknown character '%c' in column %d.", c, column);
      else
        std::snprintf(reason, sizeof reason, "Unknown byte 0x%02X in column %d.",
                      static_cast<unsigned>(static_cast<unsigned char>(c)), column);
      error.line = static_cast<int>(y) + 1;
      error.column = column;
      error.reason = reason;
      return -1;
    }
  }
  // Rows and legend are replaced only after every check has passed, so a failed parse leaves the
  // previous map in place.
  rows = std::move(new_rows);
  // The legend is copied, so later changes to the caller's legend do not reach this map.
  legend = new_legend;
  return 0;
}

int TextMap::getWidth() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }

int TextMap::getHeight() const { return static_cast<int>(rows.size()); }

char TextMap::getCharacter(int x, int y) const {
  // Out of range gives '\0', which no legend entry can hold; getKind then reports UNKNOWN.
  if (x < 0 || y < 0 || x >= getWidth() || y >= getHeight()) return '\0';
  return rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
}

MapLegend::Kind TextMap::getKind(int x, int y) const {
  const char c = getCharacter(x, y);
  return c == '\0' ? MapLegend::UNKNOWN : legend.getKind(c);
}

bool TextMap::isWall(int x, int y) const {
  const MapLegend::Kind kind = getKind(x, y);
  // UNKNOWN covers cells off the map, so isWall(-1, 0) is true and the map's edge blocks.
  return kind == MapLegend::WALL || kind == MapLegend::UNKNOWN;
}

// Positions are in cell coordinates in row-major order, with no origin added; a spawn at column 3,
// row 2 gives (3, 2).
std::vector<Vector> TextMap::getSpawns(const std::string& name) const {
  std::vector<Vector> found;
  for (int y = 0; y < getHeight(); y++)
    for (int x = 0; x < getWidth(); x++)
      if (getKind(x, y) == MapLegend::SPAWN && legend.getSpawnName(getCharacter(x, y)) == name)
        found.emplace_back(static_cast<float>(x), static_cast<float>(y));
  return found;
}

TerrainMap TextMap::toTerrain() const {
  // Every cell that is not a wall stays floor, spawn and maker cells included.
  TerrainMap terrain(getWidth(), getHeight(), Terrain::FLOOR);
  for (int y = 0; y < getHeight(); y++)
    for (int x = 0; x < getWidth(); x++)
      if (isWall(x, y)) terrain.set(x, y, Terrain::WALL);
  return terrain;
}

int TextMap::build(Vector origin) const {
  if (!WorldManager::getInstance().isStarted()) {
    LogManager::getInstance().writeLog("TextMap::build(): Error! The world manager is not started.");
    return -1;
  }
  int made = 0;
  for (int y = 0; y < getHeight(); y++) {
    int x = 0;
    while (x < getWidth()) {
      const char c = getCharacter(x, y);
      // The result is not null, because parse checked every character of these rows against this
      // same legend.
      const MapLegend::Entry* p_entry = legend.find(c);
      if (p_entry->kind == MapLegend::MAKER) {
        // Each maker gets its cell's world position, and it is counted only when it returns an
        // object.
        if (p_entry->maker(origin + Vector(static_cast<float>(x), static_cast<float>(y))) != nullptr) made++;
      }
      // Floors and spawns make nothing, and makers take one cell, so the scan moves on by one.
      if (p_entry->kind != MapLegend::WALL) {
        x++;
        continue;
      }
      // One object for the run of this wall character: a row of wall is one
      // box for the collision index, not one per cell.
      std::u32string glyphs;
      const int first = x;
      // A run ends where the character changes, so "##++" with two wall characters makes two
      // walls: two glyphs at x 0 and two at x 2.
      while (x < getWidth() && getCharacter(x, y) == c) {
        glyphs += static_cast<char32_t>(static_cast<unsigned char>(c));
        x++;
      }
      new MapWall(origin + Vector(static_cast<float>(first), static_cast<float>(y)), glyphs, p_entry->ink,
                  p_entry->paper);
      made++;
    }
  }
  return made;
}

MapWall::MapWall(Vector first_cell, std::u32string new_glyphs, Rgba new_ink, Rgba new_paper)
    : glyphs(std::move(new_glyphs)), ink(new_ink), paper(new_paper) {
  setType("Wall");
  setPosition(first_cell);
  // For a run of 3 glyphs the box is 2.99 wide and 0.99 high, its corner half a cell up and left
  // of the first cell's point, so it stops 0.01 short of the run's far edges.
  setBox(Box(Vector(-0.5f, -0.5f), static_cast<float>(glyphs.size()) - 0.01f, 0.99f));
}

int MapWall::draw() {
  DisplayManager& display = DisplayManager::getInstance();
  int result = 0;
  // Every glyph is drawn even after one fails; the result is -1 if any of them failed.
  for (size_t i = 0; i < glyphs.size(); i++)
    if (display.drawCharacter(getPosition() + Vector(static_cast<float>(i), 0), glyphs[i], ink, paper) != 0)
      result = -1;
  return result;
}

std::u32string MapWall::getGlyphs() const { return glyphs; }

}  // namespace zp

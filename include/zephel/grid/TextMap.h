/// \class zp::MapLegend
/// What each character of a text map stands for: open floor, a HARD wall, a
/// named spawn point, or an object to make. A plain value the game fills
/// before it reads a map with TextMap:
/// \code
/// zp::MapLegend legend;
/// legend.addWall('#');
/// legend.addFloor('.');
/// legend.addSpawn('P', "player");
/// legend.addMaker('o', [](zp::Vector cell) { return new Coin(cell); });
/// zp::TextMap level;
/// if (level.load("maps/level1.txt", legend) != 0) return -1;  // the line and column logged
/// level.build(zp::Vector(0, 2));                              // the walls and coins, two rows down
/// new Player(level.getSpawns("player").at(0) + zp::Vector(0, 2));
/// \endcode
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <zephel/core/Color.h>
#include <zephel/geometry/Vector.h>
#include <zephel/grid/TerrainMap.h>
#include <zephel/world/Object.h>

namespace zp {

/// Makes the object a map character stands for, at the world position of its
/// cell; it may return null to make nothing there.
using MapMaker = std::function<Object*(Vector position)>;

class MapLegend {
 public:
  /// What a character stands for.
  enum Kind {
    UNKNOWN,  ///< Not in the legend: a map holding it is refused.
    FLOOR,    ///< Open ground; nothing is made.
    WALL,     ///< A HARD wall.
    SPAWN,    ///< Open ground where something named starts.
    MAKER,    ///< Open ground where an object is made.
  };

  /// A legend that knows no character.
  MapLegend();

  /// The character is open ground. 0, or -1 as addEntry says.
  int addFloor(char c);
  /// The character is a wall: TextMap::build covers each row's runs of it
  /// with one HARD MapWall, drawn as the character in these colours. 0, or
  /// -1 as addEntry says.
  int addWall(char c, Rgba ink = Rgba(WHITE), Rgba paper = Rgba());
  /// The character is open ground where the named thing starts
  /// (TextMap::getSpawns). 0, or -1 as addEntry says, or with
  /// "MapLegend::addSpawn(): Error! Spawn point '%c' has no name." for an
  /// empty name.
  int addSpawn(char c, const std::string& name);
  /// The character is open ground where TextMap::build calls the maker. 0,
  /// or -1 as addEntry says, or with
  /// "MapLegend::addMaker(): Error! Maker of '%c' is empty." for an empty one.
  int addMaker(char c, MapMaker maker);

  /// What the character stands for.
  Kind getKind(char c) const;
  /// The spawn name of the character; empty for one that is no spawn point.
  std::string getSpawnName(char c) const;

 private:
  struct Entry {
    Kind kind = UNKNOWN;
    std::string name;
    MapMaker maker;
    Rgba ink;
    Rgba paper;
  };
  friend class TextMap;

  // Files the entry: 0; -1 with
  // "MapLegend: Error! Character '%c' already stands for something." or
  // "MapLegend: Error! Byte %d cannot stand in a map." (a line feed, a
  // carriage return or a byte that is no printable character).
  int addEntry(char c, Entry entry);
  const Entry* find(char c) const;

  std::map<char, Entry> entries;
};

/// Where and why a text map was refused: the line and column count from 1
/// (0 where the fault is the whole map's), and the reason as the log line
/// ends, such as "Unknown character 'x' in column 3.".
struct TextMapError {
  /// The line of the fault; 0 for the whole map.
  int line = 0;
  /// The column of the fault; 0 for a whole line or the whole map.
  int column = 0;
  /// What was wrong, as the logged line ends.
  std::string reason;
};

/// \class zp::TextMap
/// A grid of characters read through a MapLegend: one row of cells a line,
/// one byte a cell, every row as long as the first. Its walls, floors and
/// spawn points can be asked cell by cell, and build() makes its walls and
/// objects in the world. A plain value; a failed read keeps what it held.
class TextMap {
 public:
  /// A map of no cells.
  TextMap();

  /// Reads the map file. 0; or -1 with parse's lines, or
  /// "TextMap::load(): Error! Cannot read '%s'." for a file that cannot be
  /// opened or read (a folder, a file without permission).
  int load(const std::string& filename, const MapLegend& legend);
  /// Reads a map from its text. A line feed ends a row (a carriage return
  /// before it is dropped); empty lines at the end are no rows. 0; or -1,
  /// the map unchanged, with one of:
  /// "TextMap::parse(): Error! The map has no rows.",
  /// "TextMap::parse(): Error! The map is over %d cells.",
  /// "TextMap::parse(): Error line %d! Row of %d cells, expected %d.",
  /// "TextMap::parse(): Error line %d! Unknown character '%c' in column %d.",
  /// "TextMap::parse(): Error line %d! Unknown byte 0x%02X in column %d.".
  int parse(const std::string& text, const MapLegend& legend);
  /// The same, for a caller that words the message itself: nothing is
  /// logged, and a refusal is described in error.
  int parse(const std::string& text, const MapLegend& legend, TextMapError& error);

  /// Columns.
  int getWidth() const;
  /// Rows.
  int getHeight() const;
  /// The character at column x, row y (from 0); '\0' outside the map.
  char getCharacter(int x, int y) const;
  /// What the cell stands for; UNKNOWN outside the map.
  MapLegend::Kind getKind(int x, int y) const;
  /// Whether the cell is a wall; cells outside the map are.
  bool isWall(int x, int y) const;
  /// The cells (x, y) of the spawn points of that name, row by row and left
  /// to right; empty for a name the map does not hold.
  std::vector<Vector> getSpawns(const std::string& name) const;
  /// The map as walls and floors (spawn and maker cells are floor).
  TerrainMap toTerrain() const;

  /// Makes the map's objects in the world, cell (x, y) at origin + (x, y):
  /// one MapWall for each run of wall cells in a row, and what each maker
  /// returns. The number of objects made; -1, making none, with
  /// "TextMap::build(): Error! The world manager is not started.".
  int build(Vector origin = Vector(0, 0)) const;

 private:
  std::vector<std::string> rows;
  MapLegend legend;
};

/// \class zp::MapWall
/// A HARD run of wall cells in a row, made by TextMap::build: its box covers
/// the run (a hair short of the next cell, so that whoever stands beside it
/// does not touch it), and it draws the map's character in each cell.
class MapWall : public Object {
 public:
  /// A wall of type "Wall" whose first cell is at first_cell, one cell a
  /// character of glyphs, drawn in the colours.
  MapWall(Vector first_cell, std::u32string glyphs, Rgba ink, Rgba paper);
  /// Draws the run: 0, or -1 when a character could not be drawn.
  int draw() override;
  /// The characters drawn, one a cell.
  std::u32string getGlyphs() const;

 private:
  std::u32string glyphs;
  Rgba ink;
  Rgba paper;
};

}  // namespace zp

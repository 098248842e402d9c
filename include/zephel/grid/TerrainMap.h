/// \class zp::TerrainMap
/// A rectangle of cells, each a wall, a floor or a door: what the map
/// generators make (see MapGenerator.h). A plain value; its text is the text
/// map that chase reads and TextMap loads, one row a line, so that a map
/// made here can be saved, edited by hand and loaded again:
/// \code
/// zp::TerrainMap map;
/// zp::Random random(1234);
/// if (zp::generateRooms(map, 60, 20, random) == 0) save(map.toText());  // "#" walls, "." floors, "+" doors
/// \endcode
#pragma once

#include <string>
#include <vector>

namespace zp {

class BitGrid;

/// The most cells a generated or loaded map may have: 4096 x 4096.
inline constexpr int MAX_MAP_CELLS = 4096 * 4096;

/// What a cell of a TerrainMap is.
enum class Terrain : unsigned char {
  WALL,   ///< Solid rock: "#" in the text.
  FLOOR,  ///< Open ground: "." in the text.
  DOOR,   ///< A doorway between a room and a corridor, walkable: "+" in the text.
};

class TerrainMap {
 public:
  /// A map of no cells.
  TerrainMap();
  /// A map of width x height cells, each the fill; sizes below 1 give a map
  /// of no cells, as does a size memory cannot hold (with
  /// "TerrainMap::TerrainMap(): Error! No memory for %d x %d cells.").
  TerrainMap(int width, int height, Terrain fill = Terrain::WALL);

  /// Columns.
  int getWidth() const;
  /// Rows.
  int getHeight() const;
  /// Whether (x, y) is a cell of the map.
  bool isInside(int x, int y) const;
  /// The cell at column x, row y (from 0); a wall outside the map.
  Terrain get(int x, int y) const;
  /// Sets the cell at (x, y); a cell outside the map is left alone.
  void set(int x, int y, Terrain terrain);
  /// Whether the cell can be walked on: a floor or a door.
  bool isOpen(int x, int y) const;
  /// How many cells are of this kind.
  int count(Terrain terrain) const;

  /// The map as text: one line a row, each ended by a line feed, a cell
  /// written as the character given for its kind.
  std::string toText(char wall = '#', char floor = '.', char door = '+') const;

  /// Fills the grid with the map's walls, a cell set for each wall, so that
  /// a field of view or a Dijkstra map can be computed on a generated map.
  /// 0; -1 as BitGrid::resize says (a map of no cells among them), the grid
  /// then unchanged.
  int toWalls(BitGrid& walls) const;

  /// Whether both maps have the same size and cells.
  bool operator==(const TerrainMap& other) const;
  /// Whether the maps differ in size or in a cell.
  bool operator!=(const TerrainMap& other) const;

 private:
  int width;
  int height;
  // Row after row.
  std::vector<Terrain> cells;
};

}  // namespace zp

// The game shown nowhere (headless): nothing is drawn, but the cells of each
// frame are kept, so that tests and tools can read what a screen would show.
// Drawing reports -1 all the same, as nothing reached a screen. The display
// manager owns one. Internal to the engine.
#pragma once

#include <vector>

#include "graphics/DisplayBackend.h"

namespace zp {

class HeadlessDisplay : public DisplayBackend {
 public:
  /// What a cell holds: its code point (0 where nothing was drawn), its
  /// colour, its background (alpha 0 where the cell has none of its own, and
  /// the screen's shows), whether it is bold (every character the engine
  /// draws is), and whether it is the right half of a wide character drawn
  /// in the cell to its left (its code point is then 0).
  struct Cell {
    char32_t ch;
    sf::Color color;
    sf::Color background;
    bool bold;
    bool wide_tail;
  };

  HeadlessDisplay();

  /// Starts with columns x rows empty cells; false, keeping none, when there
  /// is no memory for them.
  bool open(int columns, int rows);

  /// Keeps ch in the cell nearest the position (half-way rounds to the right
  /// and down); places off the screen are left out. A wide character takes
  /// the next cell too; a character drawn over half of a wide one leaves a
  /// space in its other half. Always -1.
  int drawCharacter(Vector view_position, char32_t ch, sf::Color ink, sf::Color paper) override;
  /// The cell a character drawn at the position goes into (the nearest:
  /// half-way rounds to the right and down): true with its column and row,
  /// false when it is off the screen.
  bool cellOf(Vector view_position, int& x, int& y) const;
  /// Shapes are not kept.
  void drawShape(const sf::Shape& shape) override;
  /// The cells drawn since the last frame become those shown; the next frame
  /// starts empty. Always -1.
  int present() override;
  bool showsDrawing() const override;
  void close() override;

  /// The cell at column x, row y of the last frame presented; an empty cell
  /// outside the screen.
  Cell getCell(int x, int y) const;
  int getColumns() const;
  int getRows() const;
  /// Every cell of the last frame presented, row by row.
  const std::vector<Cell>& getShown() const;

 private:
  int columns;
  int rows;
  std::vector<Cell> drawing;
  std::vector<Cell> shown;

  // Puts cell at index, clearing the other half of a wide character it covers.
  void put(size_t index, const Cell& cell);
};

}  // namespace zp

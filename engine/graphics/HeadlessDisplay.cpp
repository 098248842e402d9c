/*
 * Keeps two row-major grids of cells, one being drawn and one last shown, each columns x rows.
 * drawCharacter finds the nearest cell with cellOf and writes it through put, which repairs any
 * wide character it half covers. present swaps the grids, so the drawn cells become the shown ones
 * and drawing starts again from empty cells. Until open succeeds, and after close, both grids are
 * empty and the sizes are 0, so cellOf refuses every position.
 */
#include "graphics/HeadlessDisplay.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <zephel/core/utf8.h>

namespace zp {

namespace {

// Code point 0, black ink, transparent background, not bold, not a tail: every cell starts as
// this, and getCell returns it off the screen.
const HeadlessDisplay::Cell EMPTY = {0, sf::Color::Black, sf::Color::Transparent, false, false};

}  // namespace

HeadlessDisplay::HeadlessDisplay() : columns(0), rows(0), drawing(), shown() {}

bool HeadlessDisplay::open(int new_columns, int new_rows) {
  // Clears first, so a failed allocation leaves no cells and a size of 0 x 0.
  close();
  try {
    const size_t count = static_cast<size_t>(new_columns) * static_cast<size_t>(new_rows);
    drawing.assign(count, EMPTY);
    shown.assign(count, EMPTY);
  } catch (const std::bad_alloc&) {
    close();
    return false;
  }
  // The sizes are set only once both grids exist, so cellOf never admits a cell beyond them.
  columns = new_columns;
  rows = new_rows;
  return true;
}

int HeadlessDisplay::drawCharacter(Vector view_position, char32_t ch, sf::Color ink, sf::Color paper) {
  int x = 0;
  int y = 0;
  if (!cellOf(view_position, x, y)) return -1;
  const size_t column = static_cast<size_t>(x);
  // Row-major: x 3, y 2 on 80 columns gives index 163.
  const size_t index = static_cast<size_t>(y) * static_cast<size_t>(columns) + column;
  const bool wide = columnsOf(ch) == 2;
  if (wide && column + 1 >= static_cast<size_t>(columns)) {
    // No room for its right half: its background only.
    put(index, Cell{U' ', ink, paper, true, false});
    return -1;
  }
  put(index, Cell{ch, ink, paper, true, false});
  // The tail has code point 0, the same colours, and wide_tail set.
  if (wide) put(index + 1, Cell{0, ink, paper, true, true});
  return -1;
}

bool HeadlessDisplay::cellOf(Vector view_position, int& x, int& y) const {
  // The nearest cell, as a terminal shows it.
  const float column = std::floor(view_position.getX() + 0.5f);
  const float row = std::floor(view_position.getY() + 0.5f);
  // Written as a negation so that a NaN coordinate, which fails every comparison, is refused too.
  if (!(column >= 0.0f && row >= 0.0f && column < static_cast<float>(columns) && row < static_cast<float>(rows)))
    return false;
  x = static_cast<int>(column);
  y = static_cast<int>(row);
  return true;
}

void HeadlessDisplay::put(size_t index, const Cell& cell) {
  const size_t column = index % static_cast<size_t>(columns);
  Cell& old = drawing[index];
  // Covering a tail turns its head at index - 1 into a space; column > 0 keeps that in the same
  // row.
  if (old.wide_tail && column > 0) {
    drawing[index - 1].ch = U' ';
  } else if (old.ch != 0 && columnsOf(old.ch) == 2 && column + 1 < static_cast<size_t>(columns)) {
    Cell& tail = drawing[index + 1];
    tail.ch = U' ';
    tail.wide_tail = false;
  }
  old = cell;
}

void HeadlessDisplay::drawShape(const sf::Shape&) {}

int HeadlessDisplay::present() {
  // The old shown grid comes back as drawing and is emptied next.
  shown.swap(drawing);
  std::fill(drawing.begin(), drawing.end(), EMPTY);
  return -1;
}

bool HeadlessDisplay::showsDrawing() const { return false; }

void HeadlessDisplay::close() {
  columns = 0;
  rows = 0;
  drawing.clear();
  shown.clear();
}

HeadlessDisplay::Cell HeadlessDisplay::getCell(int x, int y) const {
  if (x < 0 || y < 0 || x >= columns || y >= rows) return EMPTY;
  return shown[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)];
}

int HeadlessDisplay::getColumns() const { return columns; }

int HeadlessDisplay::getRows() const { return rows; }

const std::vector<HeadlessDisplay::Cell>& HeadlessDisplay::getShown() const { return shown; }

}  // namespace zp

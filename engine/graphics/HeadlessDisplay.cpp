#include "graphics/HeadlessDisplay.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace zp {

namespace {

const HeadlessDisplay::Cell EMPTY = {0, sf::Color::Black, false};

}  // namespace

HeadlessDisplay::HeadlessDisplay() : columns(0), rows(0), drawing(), shown() {}

bool HeadlessDisplay::open(int new_columns, int new_rows) {
  close();
  try {
    const size_t count = static_cast<size_t>(new_columns) * static_cast<size_t>(new_rows);
    drawing.assign(count, EMPTY);
    shown.assign(count, EMPTY);
  } catch (const std::bad_alloc&) {
    close();
    return false;
  }
  columns = new_columns;
  rows = new_rows;
  return true;
}

int HeadlessDisplay::drawCharacter(Vector view_position, char ch, unsigned char r, unsigned char g,
                                   unsigned char b) {
  // The nearest cell, as a terminal shows it.
  const float x = std::floor(view_position.getX() + 0.5f);
  const float y = std::floor(view_position.getY() + 0.5f);
  if (!(x >= 0.0f && y >= 0.0f && x < static_cast<float>(columns) && y < static_cast<float>(rows))) return -1;
  drawing[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)] = {ch, sf::Color(r, g, b),
                                                                                            true};
  return -1;
}

void HeadlessDisplay::drawShape(const sf::Shape&) {}

int HeadlessDisplay::present() {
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

}  // namespace zp

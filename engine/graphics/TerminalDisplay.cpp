#include "graphics/TerminalDisplay.h"

#include <cmath>
#include <vector>

#include <zephel/graphics/DisplayManager.h>
#include <zephel/core/LogManager.h>
#include "platform/terminal.h"

// The curses header defines macros that clash with ordinary names; it comes
// last, and only here.
#include <curses.h>

namespace zp {

namespace {

// Colour pairs: 1 to 8 are the engine's colours as ink on the background,
// 9 to 16 the same colours as ink on themselves, for filled cells.
constexpr int INK_PAIR = 1;
constexpr int FILL_PAIR = 9;

// The engine numbers its eight colours as the terminal does.
short cursesColor(Color color) { return static_cast<short>(color); }

}  // namespace

TerminalDisplay::TerminalDisplay() : is_open(false), has_colors(false), columns(0), rows(0) {}

TerminalDisplay::~TerminalDisplay() { close(); }

int TerminalDisplay::open(FILE* out, FILE* in, const std::string& term_type, Color background) {
  if (is_open) return 0;
  std::string error;
  if (!platform::terminalOpen(out, in, term_type, error)) {
    LogManager::getInstance().writeLog("TerminalDisplay::open(): Unable to open terminal: %s.", error.c_str());
    return -1;
  }
  is_open = true;
  has_colors = ::has_colors() && start_color() == OK && COLORS >= 8 && COLOR_PAIRS > FILL_PAIR + 7;
  if (background < BLACK || background > WHITE) background = BLACK;
  if (has_colors) {
    for (int c = BLACK; c <= WHITE; c++) {
      init_pair(static_cast<short>(INK_PAIR + c), cursesColor(static_cast<Color>(c)), cursesColor(background));
      init_pair(static_cast<short>(FILL_PAIR + c), cursesColor(static_cast<Color>(c)),
                cursesColor(static_cast<Color>(c)));
    }
    // Erased cells are the background colour, as a cleared window is.
    wbkgdset(stdscr, static_cast<chtype>(' ') | COLOR_PAIR(INK_PAIR + WHITE));
  }
  platform::terminalSize(columns, rows);
  werase(stdscr);
  clearok(curscr, TRUE);
  return 0;
}

void TerminalDisplay::close() {
  if (!is_open) return;
  platform::terminalClose();
  is_open = false;
  has_colors = false;
  columns = 0;
  rows = 0;
}

bool TerminalDisplay::isOpen() const { return is_open; }

int TerminalDisplay::getColumns() const { return columns; }

int TerminalDisplay::getRows() const { return rows; }

bool TerminalDisplay::updateSize() {
  if (!is_open) return false;
  int new_columns = columns;
  int new_rows = rows;
  if (!platform::terminalSize(new_columns, new_rows)) return false;
  // After a resize the terminal's own contents cannot be trusted.
  clearok(curscr, TRUE);
  const bool changed = new_columns != columns || new_rows != rows;
  columns = new_columns;
  rows = new_rows;
  return changed;
}

Color TerminalDisplay::nearestColor(unsigned char r, unsigned char g, unsigned char b) {
  Color best = WHITE;
  long best_distance = -1;
  for (int c = BLACK; c <= WHITE; c++) {
    unsigned char cr = 0;
    unsigned char cg = 0;
    unsigned char cb = 0;
    namedColorRGB(static_cast<Color>(c), cr, cg, cb);
    const long dr = static_cast<long>(r) - cr;
    const long dg = static_cast<long>(g) - cg;
    const long db = static_cast<long>(b) - cb;
    const long distance = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || distance < best_distance) {
      best = static_cast<Color>(c);
      best_distance = distance;
    }
  }
  return best;
}

int TerminalDisplay::glyphAttributes(Color color) const {
  // Every glyph of the window is bold.
  return static_cast<int>(A_BOLD | (has_colors ? COLOR_PAIR(INK_PAIR + color) : 0));
}

int TerminalDisplay::fillAttributes(Color color) const {
  return static_cast<int>(has_colors ? COLOR_PAIR(FILL_PAIR + color) : A_REVERSE);
}

void TerminalDisplay::drawCell(float view_x, float view_y, char ch, unsigned char r, unsigned char g, unsigned char b) {
  if (!is_open || !std::isfinite(view_x) || !std::isfinite(view_y)) return;
  const float column = std::floor(view_x + 0.5f);
  const float row = std::floor(view_y + 0.5f);
  if (column < 0.0f || row < 0.0f || column >= static_cast<float>(columns) || row >= static_cast<float>(rows)) return;
  const unsigned char byte = static_cast<unsigned char>(ch);
  const chtype shown = byte >= 32 && byte <= 126 ? byte : static_cast<chtype>('?');
  // The last cell of the screen cannot move the cursor on; the character is
  // placed all the same, and the complaint is of no interest.
  mvwaddch(stdscr, static_cast<int>(row), static_cast<int>(column),
           shown | static_cast<chtype>(glyphAttributes(nearestColor(r, g, b))));
}

void TerminalDisplay::fillShape(const sf::Shape& shape, float cell_width, float cell_height) {
  if (!is_open || !(cell_width > 0.0f) || !(cell_height > 0.0f)) return;
  if (shape.getFillColor().a == 0) return;
  const size_t count = shape.getPointCount();
  if (count < 3) return;
  // The outline in cells.
  std::vector<sf::Vector2f> points(count);
  const sf::Transform& transform = shape.getTransform();
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  for (size_t i = 0; i < count; i++) {
    sf::Vector2f p = transform.transformPoint(shape.getPoint(i));
    p.x /= cell_width;
    p.y /= cell_height;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    points[i] = p;
    if (i == 0 || p.x < left) left = p.x;
    if (i == 0 || p.x > right) right = p.x;
    if (i == 0 || p.y < top) top = p.y;
    if (i == 0 || p.y > bottom) bottom = p.y;
  }
  const sf::Color fill = shape.getFillColor();
  const chtype attributes = static_cast<chtype>(fillAttributes(nearestColor(fill.r, fill.g, fill.b)));
  // Cell (c, r) shows what lies around (c, r), its glyph origin; its centre is
  // half a cell right and down from there.
  const int first_column = std::max(0, static_cast<int>(std::floor(left - 0.5f)));
  const int last_column = std::min(columns - 1, static_cast<int>(std::ceil(right)));
  const int first_row = std::max(0, static_cast<int>(std::floor(top - 0.5f)));
  const int last_row = std::min(rows - 1, static_cast<int>(std::ceil(bottom)));
  bool filled = false;
  for (int r = first_row; r <= last_row; r++) {
    for (int c = first_column; c <= last_column; c++) {
      const float x = static_cast<float>(c) + 0.5f;
      const float y = static_cast<float>(r) + 0.5f;
      // Even-odd crossings: the outline is a convex polygon, any simple one would do.
      bool inside = false;
      for (size_t i = 0, j = count - 1; i < count; j = i++) {
        const sf::Vector2f& a = points[i];
        const sf::Vector2f& b = points[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
      }
      if (!inside) continue;
      mvwaddch(stdscr, r, c, static_cast<chtype>(' ') | attributes);
      filled = true;
    }
  }
  if (!filled) {
    const float centre_x = (left + right) * 0.5f - 0.5f;
    const float centre_y = (top + bottom) * 0.5f - 0.5f;
    const float column = std::floor(centre_x + 0.5f);
    const float row = std::floor(centre_y + 0.5f);
    if (column >= 0.0f && row >= 0.0f && column < static_cast<float>(columns) && row < static_cast<float>(rows))
      mvwaddch(stdscr, static_cast<int>(row), static_cast<int>(column), static_cast<chtype>(' ') | attributes);
  }
}

int TerminalDisplay::present() {
  if (!is_open) return -1;
  wnoutrefresh(stdscr);
  doupdate();
  werase(stdscr);
  return 0;
}

int TerminalDisplay::drawCharacter(Vector view_position, char32_t ch, sf::Color ink, sf::Color) {
  drawCell(view_position.getX(), view_position.getY(), ch < 128 ? static_cast<char>(ch) : '?', ink.r, ink.g, ink.b);
  return 0;
}

void TerminalDisplay::drawShape(const sf::Shape& shape) { fillShape(shape, cellWidth(), cellHeight()); }

bool TerminalDisplay::isTerminal() const { return true; }

bool TerminalDisplay::showsDrawing() const { return isOpen(); }

}  // namespace zp

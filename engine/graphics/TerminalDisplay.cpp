#include "graphics/TerminalDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <new>
#include <vector>

#include <zephel/graphics/DisplayManager.h>
#include <zephel/core/LogManager.h>
#include <zephel/core/utf8.h>
#include "platform/terminal.h"

// The curses header defines macros that clash with ordinary names; it comes
// last, and only here.
#include <curses.h>

namespace zp {

namespace {

// Reserved colour pairs: 1 to 8 are the engine's colours as ink on the
// background, 9 to 16 the same colours as ink on themselves, for filled cells;
// any other pair of colours gets one of those from 17 on as it is first drawn.
constexpr int INK_PAIR = 1;
constexpr int FILL_PAIR = 9;
constexpr int FIRST_FREE_PAIR = 17;
// Enough pairs for every cell of a screen of 128 x 128 to have its own; they
// and the library's table of them stay within a few megabytes.
constexpr int MOST_PAIRS = 16384;
constexpr int DIRECT_COLORS = 0x1000000;

// The named colour a colour is exactly, or CUSTOM.
Color namedColor(unsigned char r, unsigned char g, unsigned char b) {
  for (int c = BLACK; c <= WHITE; c++) {
    unsigned char cr = 0;
    unsigned char cg = 0;
    unsigned char cb = 0;
    namedColorRGB(static_cast<Color>(c), cr, cg, cb);
    if (cr == r && cg == g && cb == b) return static_cast<Color>(c);
  }
  return CUSTOM;
}

long distance2(int r1, int g1, int b1, int r2, int g2, int b2) {
  const long dr = r1 - r2;
  const long dg = g1 - g2;
  const long db = b1 - b2;
  return dr * dr + dg * dg + db * db;
}

// The levels of xterm's colour cube, channel by channel.
const int CUBE_LEVELS[6] = {0, 95, 135, 175, 215, 255};

int nearestCubeLevel(int value) {
  int best = 0;
  for (int i = 1; i < 6; i++)
    if (std::abs(CUBE_LEVELS[i] - value) < std::abs(CUBE_LEVELS[best] - value)) best = i;
  return best;
}

}  // namespace

TerminalDisplay::TerminalDisplay()
    : is_open(false),
      has_colors(false),
      columns(0),
      rows(0),
      color_count(0),
      palette_in_direct(true),
      named_numbers{BLACK, RED, GREEN, YELLOW, BLUE, MAGENTA, CYAN, WHITE},
      background_number(BLACK),
      last_pair(0),
      pairs_this_frame(0),
      frame(0),
      pairs_ran_out(false) {}

TerminalDisplay::~TerminalDisplay() { close(); }

int TerminalDisplay::open(FILE* out, FILE* in, const std::string& term_type, Rgba background) {
  if (is_open) return 0;
  std::string error;
  if (!platform::terminalOpen(out, in, term_type, error)) {
    LogManager::getInstance().writeLog("TerminalDisplay::open(): Unable to open terminal: %s.", error.c_str());
    return -1;
  }
  is_open = true;
  has_colors = ::has_colors() && start_color() == OK && COLORS >= 8 && COLOR_PAIRS > FILL_PAIR + 7;
  color_count = 0;
  if (has_colors) color_count = COLORS >= DIRECT_COLORS ? DIRECT_COLORS : COLORS >= 256 ? 256 : 8;
  // A -direct description may give every number, 0 to 7 too, as red, green
  // and blue; those given here keep the first eight for the palette.
  palette_in_direct = true;
  if (color_count == DIRECT_COLORS) {
    const char* set_foreground = tigetstr("setaf");
    const char* red = set_foreground != nullptr && set_foreground != reinterpret_cast<char*>(-1)
                          ? tiparm(set_foreground, 1)
                          : nullptr;
    palette_in_direct = red != nullptr && std::string(red) == "\033[31m";
  }
  for (int c = BLACK; c <= WHITE; c++) {
    const Rgba named(static_cast<Color>(c));
    named_numbers[c] = has_colors ? numberOf(sf::Color(named.r, named.g, named.b)) : c;
  }
  background_number = has_colors ? numberOf(sf::Color(background.r, background.g, background.b)) : BLACK;
  pair_of_colors.clear();
  free_pairs.clear();
  last_pair = has_colors ? std::min(COLOR_PAIRS - 1, FIRST_FREE_PAIR - 1 + MOST_PAIRS) : 0;
  try {
    for (int pair = last_pair; pair >= FIRST_FREE_PAIR; pair--) free_pairs.push_back(pair);
  } catch (const std::bad_alloc&) {
    // Colours beyond the reserved pairs then show as the nearest of the eight.
    free_pairs.clear();
  }
  pairs_this_frame = 0;
  pairs_ran_out = false;
  if (has_colors) {
    defineReservedPairs();
    // Erased cells are the background colour, as a cleared window is.
    wbkgdset(stdscr, static_cast<chtype>(' ') | COLOR_PAIR(INK_PAIR + WHITE));
  }
  platform::terminalSize(columns, rows);
  try {
    frame_cells.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), CellState());
  } catch (const std::bad_alloc&) {
    // Wide characters then leave their halves as the library does.
    frame_cells.clear();
  }
  werase(stdscr);
  clearok(curscr, TRUE);
  return 0;
}

void TerminalDisplay::close() {
  if (!is_open) return;
  platform::terminalClose();
  is_open = false;
  has_colors = false;
  color_count = 0;
  columns = 0;
  rows = 0;
  frame_cells.clear();
  pair_of_colors.clear();
  free_pairs.clear();
}

bool TerminalDisplay::isOpen() const { return is_open; }

int TerminalDisplay::getColorCount() const { return color_count; }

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
  if (changed) {
    try {
      frame_cells.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), CellState());
    } catch (const std::bad_alloc&) {
      frame_cells.clear();
    }
  }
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
    const long distance = distance2(r, g, b, cr, cg, cb);
    if (best_distance < 0 || distance < best_distance) {
      best = static_cast<Color>(c);
      best_distance = distance;
    }
  }
  return best;
}

int TerminalDisplay::nearest256(unsigned char r, unsigned char g, unsigned char b) {
  const Color named = namedColor(r, g, b);
  if (named != CUSTOM) return named;
  const int ri = nearestCubeLevel(r);
  const int gi = nearestCubeLevel(g);
  const int bi = nearestCubeLevel(b);
  // The cube's channels are apart: the nearest level of each is the nearest.
  const long cube_distance = distance2(r, g, b, CUBE_LEVELS[ri], CUBE_LEVELS[gi], CUBE_LEVELS[bi]);
  // The grey ramp: 8, 18, ... 238; the nearest to the mean and its
  // neighbours.
  const int mean = (r + g + b) / 3;
  int best_grey = 0;
  long grey_distance = -1;
  const int guess = std::max(0, std::min(23, (mean - 8 + 5) / 10));
  for (int i = std::max(0, guess - 1); i <= std::min(23, guess + 1); i++) {
    const int level = 8 + 10 * i;
    const long distance = distance2(r, g, b, level, level, level);
    if (grey_distance < 0 || distance < grey_distance) {
      grey_distance = distance;
      best_grey = i;
    }
  }
  if (grey_distance < cube_distance) return 232 + best_grey;
  return 16 + 36 * ri + 6 * gi + bi;
}

int TerminalDisplay::colorNumber(int color_count, unsigned char r, unsigned char g, unsigned char b) {
  if (color_count >= DIRECT_COLORS) {
    const Color named = namedColor(r, g, b);
    if (named != CUSTOM) return named;
    const int number = (r << 16) | (g << 8) | b;
    return number < 8 ? 8 : number;
  }
  if (color_count >= 256) return nearest256(r, g, b);
  return nearestColor(r, g, b);
}

int TerminalDisplay::numberOf(sf::Color color) const {
  if (color_count == DIRECT_COLORS && !palette_in_direct) return (color.r << 16) | (color.g << 8) | color.b;
  return colorNumber(color_count, color.r, color.g, color.b);
}

void TerminalDisplay::defineReservedPairs() {
  // The library grows its table of pairs as higher ones are defined, and
  // loses a block of memory when it does so with pairs in it: grown to the
  // last pair at once, while it holds none.
  if (last_pair >= FIRST_FREE_PAIR && init_extended_pair(last_pair, BLACK, WHITE) == OK) free_pair(last_pair);
  for (int c = BLACK; c <= WHITE; c++) {
    init_extended_pair(INK_PAIR + c, named_numbers[c], background_number);
    // No two pairs of the same colours (the background's colour on itself
    // is its ink pair).
    if (named_numbers[c] != background_number) init_extended_pair(FILL_PAIR + c, named_numbers[c], named_numbers[c]);
  }
}

int TerminalDisplay::pairOf(int ink, int paper, Color fallback_ink, bool filled) {
  int named = -1;
  for (int c = BLACK; c <= WHITE && named < 0; c++)
    if (named_numbers[c] == ink) named = c;
  if (named >= 0) {
    if (paper == background_number) return INK_PAIR + named;
    if (paper == ink) return FILL_PAIR + named;
  }
  const std::uint64_t key =
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ink)) << 32) | static_cast<std::uint32_t>(paper);
  const auto found = pair_of_colors.find(key);
  if (found != pair_of_colors.end()) {
    if (found->second.frame != frame) {
      found->second.frame = frame;
      pairs_this_frame++;
    }
    return found->second.pair;
  }
  if (free_pairs.empty() && pairs_this_frame < last_pair - FIRST_FREE_PAIR + 1) startPairsAfresh();
  const int fallback =
      filled && named_numbers[fallback_ink] != background_number ? FILL_PAIR + fallback_ink : INK_PAIR + fallback_ink;
  if (free_pairs.empty()) {
    if (!pairs_ran_out) {
      LogManager::getInstance().writeLog(
          "TerminalDisplay: Warning! More pairs of colours in a frame than the terminal's %d: the others in the "
          "nearest of the eight colours.",
          last_pair - FIRST_FREE_PAIR + 1);
      pairs_ran_out = true;
    }
    return fallback;
  }
  const int pair = free_pairs.back();
  if (init_extended_pair(pair, ink, paper) != OK) return fallback;
  try {
    pair_of_colors.emplace(key, PairUse{pair, frame});
  } catch (const std::bad_alloc&) {
    // Defined but not kept: its number stays free.
    return fallback;
  }
  free_pairs.pop_back();
  pairs_this_frame++;
  return pair;
}

void TerminalDisplay::startPairsAfresh() {
  // The library redefines a pair only after looking through the whole screen
  // for cells of it, which for a frame of new colours costs more than the
  // frame itself; all at once, and the screen sent again, costs far less.
  std::vector<bool> kept;
  try {
    kept.assign(static_cast<size_t>(last_pair) + 1, false);
  } catch (const std::bad_alloc&) {
    // No pair is freed: the colours that find none show as the nearest of
    // the eight.
    return;
  }
  reset_color_pairs();
  defineReservedPairs();
  for (auto it = pair_of_colors.begin(); it != pair_of_colors.end();) {
    if (it->second.frame == frame) {
      init_extended_pair(it->second.pair, static_cast<int>(it->first >> 32), static_cast<int>(it->first & 0xffffffffu));
      kept[static_cast<size_t>(it->second.pair)] = true;
      ++it;
    } else {
      it = pair_of_colors.erase(it);
    }
  }
  free_pairs.clear();
  for (int pair = last_pair; pair >= FIRST_FREE_PAIR; pair--)
    if (!kept[static_cast<size_t>(pair)]) free_pairs.push_back(pair);
  // The cells on the screen are of pairs that no longer hold their colours.
  clearok(curscr, TRUE);
}

bool TerminalDisplay::cellAt(float view_x, float view_y, int& column, int& row) const {
  if (!is_open || !std::isfinite(view_x) || !std::isfinite(view_y)) return false;
  const float x = std::floor(view_x + 0.5f);
  const float y = std::floor(view_y + 0.5f);
  if (x < 0.0f || y < 0.0f || x >= static_cast<float>(columns) || y >= static_cast<float>(rows)) return false;
  column = static_cast<int>(x);
  row = static_cast<int>(y);
  return true;
}

void TerminalDisplay::putCell(int column, int row, char32_t ch, int attributes, int pair) {
  const wchar_t text[2] = {static_cast<wchar_t>(ch), L'\0'};
  cchar_t cell;
  // The pair goes in the extended argument: numbers past 32767 too.
  if (setcchar(&cell, text, static_cast<attr_t>(attributes), 0, &pair) != OK) return;
  // The last cell of the screen cannot move the cursor on; the character is
  // placed all the same, and the complaint is of no interest.
  mvwadd_wch(stdscr, row, column, &cell);
}

void TerminalDisplay::putCode(int column, int row, char32_t ch, int width, int attributes, int pair) {
  if (width == 2 && column + 1 >= columns) {
    // Its right half would be off the screen: a space, its background only.
    ch = U' ';
    width = 1;
  }
  if (frame_cells.size() != static_cast<size_t>(columns) * static_cast<size_t>(rows)) {
    putCell(column, row, ch, attributes, pair);
    return;
  }
  CellState* cells = &frame_cells[static_cast<size_t>(row) * static_cast<size_t>(columns)];
  // What is left of a wide character half covered: a space of its colours.
  const int last = column + width - 1;
  if (cells[column].wide == 2 && column > 0) {
    putCell(column - 1, row, U' ', cells[column - 1].attributes, cells[column - 1].pair);
    cells[column - 1].wide = 0;
  }
  if (cells[last].wide == 1 && last + 1 < columns) {
    putCell(last + 1, row, U' ', cells[last + 1].attributes, cells[last + 1].pair);
    cells[last + 1].wide = 0;
  }
  const bool shown_wide = width == 2 && ch != U'?';
  if (width == 2 && !shown_wide) {
    // Not shown as it is: '?' and a space in its two cells.
    putCell(column, row, U'?', attributes, pair);
    putCell(column + 1, row, U' ', attributes, pair);
  } else {
    putCell(column, row, ch, attributes, pair);
  }
  cells[column] = CellState{attributes, pair, static_cast<unsigned char>(width == 2 ? 1 : 0)};
  if (width == 2) cells[column + 1] = CellState{attributes, pair, 2};
}

void TerminalDisplay::drawCell(float view_x, float view_y, char ch, unsigned char r, unsigned char g, unsigned char b) {
  int column = 0;
  int row = 0;
  if (!cellAt(view_x, view_y, column, row)) return;
  const unsigned char byte = static_cast<unsigned char>(ch);
  const char32_t shown = byte >= 32 && byte <= 126 ? byte : U'?';
  int pair = 0;
  if (has_colors) pair = pairOf(numberOf(sf::Color(r, g, b)), background_number, nearestColor(r, g, b), false);
  // Every glyph of the window is bold.
  putCode(column, row, shown, 1, A_BOLD, pair);
}

int TerminalDisplay::drawCharacter(Vector view_position, char32_t ch, sf::Color ink, sf::Color paper) {
  int column = 0;
  int row = 0;
  if (!cellAt(view_position.getX(), view_position.getY(), column, row)) return 0;
  const int width = columnsOf(ch);
  char32_t shown = ch;
  if (ch < 32 || (ch >= 0x7f && ch < 0xa0) || ch > 0x10ffff || (ch >= 0xd800 && ch <= 0xdfff)) {
    shown = U'?';
  } else if (ch > 126) {
    const int locale_width = wcwidth(static_cast<wchar_t>(ch));
    if (locale_width < 0 || locale_width != width) shown = U'?';
  }
  int pair = 0;
  if (has_colors) {
    const int paper_number = paper.a == 0 ? background_number : numberOf(paper);
    pair = pairOf(numberOf(ink), paper_number, nearestColor(ink.r, ink.g, ink.b), false);
  }
  putCode(column, row, shown, width, A_BOLD, pair);
  return 0;
}

void TerminalDisplay::fillCell(int column, int row, sf::Color color) {
  if (!has_colors) {
    putCode(column, row, U' ', 1, A_REVERSE, 0);
    return;
  }
  const int number = numberOf(color);
  putCode(column, row, U' ', 1, A_NORMAL, pairOf(number, number, nearestColor(color.r, color.g, color.b), true));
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
      fillCell(c, r, fill);
      filled = true;
    }
  }
  if (!filled) {
    const float centre_x = (left + right) * 0.5f - 0.5f;
    const float centre_y = (top + bottom) * 0.5f - 0.5f;
    const float column = std::floor(centre_x + 0.5f);
    const float row = std::floor(centre_y + 0.5f);
    if (column >= 0.0f && row >= 0.0f && column < static_cast<float>(columns) && row < static_cast<float>(rows))
      fillCell(static_cast<int>(column), static_cast<int>(row), fill);
  }
}

int TerminalDisplay::present() {
  if (!is_open) return -1;
  wnoutrefresh(stdscr);
  doupdate();
  werase(stdscr);
  std::fill(frame_cells.begin(), frame_cells.end(), CellState());
  frame++;
  pairs_this_frame = 0;
  return 0;
}

void TerminalDisplay::setBackground(sf::Color new_background) {
  if (!is_open || !has_colors) return;
  background_number = numberOf(new_background);
  // The reserved pairs hold the background: all defined again, and the
  // screen sent whole.
  startPairsAfresh();
}

void TerminalDisplay::drawShape(const sf::Shape& shape) { fillShape(shape, cellWidth(), cellHeight()); }

bool TerminalDisplay::isTerminal() const { return true; }

bool TerminalDisplay::showsDrawing() const { return isOpen(); }

}  // namespace zp

// The character cells of a terminal as the display's screen: characters land
// in the cell nearest their position, in the colours the terminal shows (24-bit
// where it says it has them, else the nearest of 256 or of 8), on their cell's
// own background or the screen's, and a frame sends only what changed since
// the last one. The display manager owns one in terminal mode. Internal to the
// engine: not installed.
//
//   TerminalDisplay terminal;
//   terminal.open(stdout, stdin, "", BLACK);    // takes the terminal over
//   terminal.drawCell(10.0f, 3.0f, 'M', 255, 0, 0);
//   terminal.drawCharacter(Vector(12, 3), U'░', sf::Color(200, 160, 40), sf::Color(40, 20, 0));
//   terminal.present();                         // sends the changes; the next frame starts empty
//   terminal.close();                           // the terminal as it was
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include <SFML/Graphics/Shape.hpp>

#include <zephel/core/Color.h>

#include "graphics/DisplayBackend.h"

namespace zp {

class TerminalDisplay : public DisplayBackend {
 public:
  TerminalDisplay();
  /// Gives the terminal back if it is still open.
  ~TerminalDisplay();

  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  /// Takes over the terminal behind out and in (of type term_type, or TERM's
  /// when empty) and clears it to the background colour (opaque; shown as
  /// characters' colours are). See platform/terminal.h for the locale and for
  /// how 24-bit colour is chosen.
  /// @return 0, or -1 with the line "TerminalDisplay::open(): Unable to open
  /// terminal: <reason>." in the log (the terminal then stays as it was).
  int open(FILE* out, FILE* in, const std::string& term_type, Rgba background);
  /// Gives the terminal back as it was before open. Nothing when not open.
  void close() override;
  /// Whether the terminal is open.
  bool isOpen() const;
  /// How many colours the open terminal shows: 16777216 (24-bit), 256, 8, or
  /// 0 (none; or not open).
  int getColorCount() const;

  /// The terminal's size in cells, as read at open or at the last
  /// updateSize; 0 when not open.
  int getColumns() const;
  int getRows() const;
  /// Reads the terminal's size again (after the terminal reported a resize),
  /// and has the next frame redraw every cell.
  /// @return true when the size changed.
  bool updateSize() override;

  /// Puts ch in the cell nearest the view position (cells; half-way rounds to
  /// the right and down), in r, g, b as the terminal shows it (colorNumber),
  /// bold, on the background colour. Characters outside the screen are left
  /// out, as are positions that are not numbers; characters that a terminal
  /// cannot show as they are (controls, bytes above 126) show as '?'. Where
  /// more pairs of ink and paper are drawn in a frame than the terminal has,
  /// the others show in the nearest of the eight colours on the background
  /// (filled cells: on themselves), with the line "TerminalDisplay: Warning!
  /// More pairs of colours in a frame than the terminal's <n>: the others in
  /// the nearest of the eight colours." once in the log.
  void drawCell(float view_x, float view_y, char ch, unsigned char r, unsigned char g, unsigned char b);
  /// Fills with the shape's colour every cell whose centre the shape covers,
  /// or the cell of its centre when it covers none; cell_width and
  /// cell_height give the size of a cell in the shape's pixels. A shape of
  /// opacity 0 fills nothing.
  void fillShape(const sf::Shape& shape, float cell_width, float cell_height);
  /// Sends the cells that changed since the last frame and starts the next
  /// frame empty.
  /// @return 0, or -1 when the terminal is not open.
  int present() override;
  void setBackground(sf::Color new_background) override;

  /// Puts the code point ch in the cell nearest the view position, as drawCell
  /// does, in ink, bold, on paper (its alpha 0: the background colour). A wide
  /// character (columnsOf 2) takes that cell and the next; where the next is
  /// off the screen, a space takes the one. A character drawn over half of a
  /// wide one leaves a space, of the wide one's colours, in the other half.
  /// Code points that the terminal cannot show as the engine places them
  /// (controls, those not printable in the locale, those whose width in the
  /// locale is not columnsOf's) show as '?', in as many cells as columnsOf
  /// gives. 0.
  int drawCharacter(Vector view_position, char32_t ch, sf::Color ink, sf::Color paper) override;
  /// Fills the cells the shape covers, as fillShape does, with cells of the
  /// display's size in pixels.
  void drawShape(const sf::Shape& shape) override;
  /// True: the screen is a terminal.
  bool isTerminal() const override;
  /// Whether the terminal is open.
  bool showsDrawing() const override;

  /// The engine colour nearest (by red, green and blue distance) to a colour.
  static Color nearestColor(unsigned char r, unsigned char g, unsigned char b);
  /// The nearest of xterm's 256 colours: the engine's eight named colours are
  /// the palette's 0 to 7 (as the terminal shows them, exactly as in eight
  /// colours); any other the nearest (by red, green and blue distance) of the
  /// colour cube (16 to 231) and the grey ramp (232 to 255), whose values are
  /// fixed; a tie goes to the cube.
  static int nearest256(unsigned char r, unsigned char g, unsigned char b);
  /// The number of a colour on a terminal of color_count colours: as
  /// nearestColor gives it for 8, nearest256 for 256; for 24-bit, 0 to 7 for
  /// the named colours, and any other as 0xRRGGBB, where 1 to 7 (the
  /// palette's) become 8, a blue of 8 instead of one of 1 to 7.
  static int colorNumber(int color_count, unsigned char r, unsigned char g, unsigned char b);

 private:
  // What this frame put in a cell: the attributes and colour pair, and
  // whether it is the left (1) or right (2) half of a wide character.
  struct CellState {
    int attributes = 0;
    int pair = 0;
    unsigned char wide = 0;
  };
  // A colour pair defined for a pair of colour numbers, and the frame that
  // last used it.
  struct PairUse {
    int pair;
    unsigned long frame;
  };

  // The number of a colour in the terminal's mode.
  int numberOf(sf::Color color) const;
  // The colour pair of ink on paper (numbers): a reserved one for a named
  // ink on the background or on itself, else one defined on first use. Where
  // this frame takes every pair there is, the reserved pair of fallback_ink
  // on the background (or on itself when filled).
  int pairOf(int ink, int paper, Color fallback_ink, bool filled);
  // Defines the reserved pairs, the eight colours on the background and on
  // themselves, while no other pair is defined.
  void defineReservedPairs();
  // Drops every pair that this frame has not used and has the whole screen
  // sent again with the next frame.
  void startPairsAfresh();
  // Puts the code point (one the terminal shows) or '?' in a cell, with its
  // other half for a wide one, blanking what remains of wide characters it
  // covers half of.
  void putCode(int column, int row, char32_t ch, int width, int attributes, int pair);
  // Puts one cell as curses sees it.
  void putCell(int column, int row, char32_t ch, int attributes, int pair);
  // The cell nearest a view position; false when off the screen.
  bool cellAt(float view_x, float view_y, int& column, int& row) const;
  // A filled cell of a colour.
  void fillCell(int column, int row, sf::Color color);

  bool is_open;
  bool has_colors;
  int columns;
  int rows;
  // 0 (no colours), 8, 256 or 16777216.
  int color_count;
  // In 24-bit colour, whether 0 to 7 are the palette's colours.
  bool palette_in_direct;
  // The numbers of the named colours and of the background.
  int named_numbers[8];
  int background_number;
  std::vector<CellState> frame_cells;
  // The pairs defined beyond the reserved ones, by their colour numbers (ink
  // in the high half).
  std::unordered_map<std::uint64_t, PairUse> pair_of_colors;
  // The pair numbers not defined, the lowest last.
  std::vector<int> free_pairs;
  int last_pair;
  // How many defined pairs this frame used.
  int pairs_this_frame;
  unsigned long frame;
  bool pairs_ran_out;
};

}  // namespace zp

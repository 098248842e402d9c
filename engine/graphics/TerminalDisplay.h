// The character cells of a terminal as the display's screen: characters land
// in the cell nearest their position, in the engine's eight colours on the
// background colour, and a frame sends only what changed since the last one.
// The display manager owns one in terminal mode. Internal to the engine: not
// installed.
//
//   TerminalDisplay terminal;
//   terminal.open(stdout, stdin, "", BLACK);    // takes the terminal over
//   terminal.drawCell(10.0f, 3.0f, 'M', 255, 0, 0);
//   terminal.present();                         // sends the changes; the next frame starts empty
//   terminal.close();                           // the terminal as it was
#pragma once

#include <cstdio>
#include <string>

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
  /// when empty) and clears it to the background colour.
  /// @return 0, or -1 with the line "TerminalDisplay::open(): Unable to open
  /// terminal: <reason>." in the log (the terminal then stays as it was).
  int open(FILE* out, FILE* in, const std::string& term_type, Color background);
  /// Gives the terminal back as it was before open. Nothing when not open.
  void close() override;
  /// Whether the terminal is open.
  bool isOpen() const;

  /// The terminal's size in cells, as read at open or at the last
  /// updateSize; 0 when not open.
  int getColumns() const;
  int getRows() const;
  /// Reads the terminal's size again (after the terminal reported a resize),
  /// and has the next frame redraw every cell.
  /// @return true when the size changed.
  bool updateSize() override;

  /// Puts ch in the cell nearest the view position (cells; half-way rounds to
  /// the right and down), in the engine colour nearest to r, g, b, bold, on the
  /// background colour. Characters outside the screen are left out, as are
  /// positions that are not numbers; characters that a terminal cannot show
  /// as they are (controls, bytes above 126) show as '?'.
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

  /// Puts ch in the cell nearest the view position, as drawCell does. 0.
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

 private:
  // The attributes of a character of a colour, and of a cell filled with it.
  int glyphAttributes(Color color) const;
  int fillAttributes(Color color) const;

  bool is_open;
  bool has_colors;
  int columns;
  int rows;
};

}  // namespace zp

// The one graphics window, seen as a grid of character cells, with the colour and
// cell/pixel conversions. A singleton that owns the window and its drawing helpers.
// The characters of a pass are collected and drawn in one call when the frame is
// shown, or earlier when something else draws straight into the window.
#pragma once

#include <memory>
#include <string>

#include <SFML/Graphics.hpp>

#include <zephel/core/Manager.h>
#include <zephel/graphics/Color.h>
#include <zephel/world/Vector.h>

namespace zp {

class CellBatch;
class TerminalDisplay;

class DisplayManager : public Manager {
 public:
  static DisplayManager& getInstance();
  ~DisplayManager() override;

  // Opens the window (none in headless mode) and loads the font. 0 on success,
  // also when already started; -1 with a log line on failure.
  int startUp() override;
  // Closes the window; the font stays loaded.
  void shutDown() override;

  // Draws ch at a world position (cells): the cell's background, then the glyph.
  // The cell joins the batch; it reaches the window at the next flush.
  // 0 on success, -1 when nothing was drawn.
  int drawCharacter(Vector world_pos, char ch, unsigned char r, unsigned char g, unsigned char b);
  int drawCharacter(Vector world_pos, char ch, Color color);
  // One character per cell along a row, aligned on world_pos.
  int drawText(Vector world_pos, std::string text, Alignment alignment, Color color);
  // Shows what was drawn since the last call and clears the back buffer.
  int presentFrame();

  // Draws the characters collected so far into the window in one call.
  // Whatever draws straight into the window (or clears it) calls flush()
  // first, so that the order of everything drawn stays. 0, or -1 when there
  // is no window.
  int flush();

  /// Whether the display is a terminal (the configuration's display is
  /// "terminal" and start-up took the terminal over): characters then go to
  /// its cells, and there is no window.
  bool isTerminal() const;
  /// Draws a shape as the terminal's cells that it covers, filled with its
  /// colour (the window's shapes draw themselves).
  /// @return 0, or -1 when the display is not a terminal.
  int fillShape(const sf::Shape& shape);
  /// Follows a new size of the terminal: the screen, the columns and rows
  /// reported, and the world manager's view (its corner kept) take it. Logs
  /// the new size, and a warning when it is smaller than the configured
  /// columns and rows.
  /// @return 0, or -1 when the display is not a terminal.
  int updateTerminalSize();

  int getHorizontalPixels() const;
  int getVerticalPixels() const;
  int getColumns() const;
  int getRows() const;
  // Null before start-up, in headless mode and after shut-down.
  sf::RenderWindow* getWindow() const;
  // The font of every glyph; empty until start-up loads it.
  const sf::Font& getFont() const;
  // The characters collected since the last flush, for the engine's own tests
  // and benchmarks to draw elsewhere (its class is not installed). Null until
  // the display first starts with a window.
  CellBatch* getCellBatch() const;

 private:
  DisplayManager();

  sf::Font font;
  std::unique_ptr<sf::RenderWindow> p_window;
  int window_horizontal_pixels;
  int window_vertical_pixels;
  int window_horizontal_chars;
  int window_vertical_chars;
  std::unique_ptr<sf::RectangleShape> p_cell_rectangle;
  sf::Color background;
  std::unique_ptr<sf::Text> p_cell_text;
  // Drawn with the text and the rectangle above; kept from one start-up to the
  // next, so that its memory, once grown, stays.
  std::unique_ptr<CellBatch> p_batch;
  // True from clearing the window in presentFrame until the next flush.
  bool window_clear;
  // The screen in terminal mode; null otherwise.
  std::unique_ptr<TerminalDisplay> p_terminal;

  // Opens the terminal and takes its size as the screen's. 0, or -1 with a log line.
  int startTerminal();
  // The terminal's columns and rows as the screen's, cells keeping the
  // configured size in pixels.
  void takeTerminalSize();
};

// Pixels per cell, from the display's copy of the window geometry.
float cellWidth();
float cellHeight();
Vector spacesToPixels(Vector spaces);
Vector pixelsToSpaces(Vector pixels);
// Writes the colour's red, green and blue; CUSTOM and unsupported values write
// nothing.
void colorToRGB(Color color, unsigned char& r, unsigned char& g, unsigned char& b);
// White for CUSTOM and unsupported values.
sf::Color colorToSFML(Color color);

}  // namespace zp

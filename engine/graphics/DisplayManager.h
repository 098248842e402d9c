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

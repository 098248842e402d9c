// The one graphics window, seen as a grid of character cells, with the colour and
// cell/pixel conversions. A singleton that owns the window and its drawing helpers.
#pragma once

#include <memory>
#include <string>

#include <SFML/Graphics.hpp>

#include "Color.h"
#include "Manager.h"
#include "Vector.h"

namespace zp {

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
  // 0 on success, -1 when nothing was drawn.
  int drawCharacter(Vector world_pos, char ch, unsigned char r, unsigned char g,
                    unsigned char b);
  int drawCharacter(Vector world_pos, char ch, Color color);
  // One character per cell along a row, aligned on world_pos.
  int drawText(Vector world_pos, std::string text, Alignment alignment, Color color);
  // Shows what was drawn since the last call and clears the back buffer.
  int presentFrame();

  int getHorizontalPixels() const;
  int getVerticalPixels() const;
  int getColumns() const;
  int getRows() const;
  // Null before start-up, in headless mode and after shut-down.
  sf::RenderWindow* getWindow() const;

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

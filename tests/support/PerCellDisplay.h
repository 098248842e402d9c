// Characters drawn the slow way: each cell as one background rectangle and one
// one-character sf::Text, two draw calls a cell. The display's batched drawing
// must match it pixel for pixel; the drawing benchmark measures it beside the
// batch.
#pragma once

#include <locale>
#include <string>
#include <vector>

#include <SFML/Graphics.hpp>

#include <zephel/graphics/Color.h>
#include <zephel/core/Config.h>
#include <zephel/graphics/DisplayManager.h>

namespace zp_test {

class PerCellDisplay {
 public:
  // Takes the display's font, and the character size and the background
  // colour it uses under the current configuration. Sharing the font's pages
  // matters: the same glyph at another place on a page is sampled with
  // another rounding. False when the display has no font.
  bool load() {
    const zp::Config& config = zp::Config::getInstance();
    const sf::Font& font = zp::DisplayManager::getInstance().getFont();
    if (font.getInfo().family.empty()) {
      return false;
    }
    const float cell_width = zp::cellWidth();
    const float cell_height = zp::cellHeight();
    const float smaller = cell_width < cell_height ? cell_width : cell_height;
    rectangle.setSize(sf::Vector2f(cell_width, cell_height));
    rectangle.setFillColor(zp::colorToSFML(static_cast<zp::Color>(config.getWindowBackgroundColor())));
    text.setFont(font);
    text.setStyle(sf::Text::Bold);
    text.setCharacterSize(static_cast<unsigned int>(config.getFontScale() * smaller));
    return true;
  }

  // One cell as the display collects it: rectangle, then glyph.
  void drawCell(sf::RenderTarget& target, const zp::DisplayManager::Cell& cell) {
    rectangle.setPosition(cell.x - zp::cellWidth() / 10.0f, cell.y + zp::cellHeight() / 5.0f);
    target.draw(rectangle);
    text.setString(sf::String(cell.ch, std::locale()));
    text.setPosition(cell.x, cell.y);
    text.setFillColor(cell.ink);
    target.draw(text);
  }

  void drawCells(sf::RenderTarget& target, const std::vector<zp::DisplayManager::Cell>& cells) {
    for (const zp::DisplayManager::Cell& cell : cells) {
      drawCell(target, cell);
    }
  }

  sf::Color background() const { return rectangle.getFillColor(); }

 private:
  sf::RectangleShape rectangle;
  sf::Text text;
};

}  // namespace zp_test

// Characters drawn the slow way: each cell as one background rectangle and one
// one-character sf::Text, two draw calls a cell. The display's batched drawing
// must match it pixel for pixel; the drawing benchmark measures it beside the
// batch.
#pragma once

#include <functional>
#include <locale>
#include <string>
#include <utility>
#include <vector>

#include <SFML/Graphics.hpp>

#include <zephel/core/Config.h>
#include <zephel/core/utf8.h>
#include "graphics/CellBatch.h"
#include <zephel/graphics/Color.h>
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
    setLook(font, static_cast<unsigned int>(config.getFontScale() * smaller), sf::Text::Bold,
            sf::Vector2f(cell_width, cell_height),
            sf::Color(config.getWindowBackground().r, config.getWindowBackground().g,
                      config.getWindowBackground().b));
    return true;
  }

  // A look of the caller's own: glyphs of the font at this size and style, on
  // cells of cell_size pixels filled with background.
  void setLook(const sf::Font& font, unsigned int character_size, sf::Uint32 style, sf::Vector2f cell_size,
               sf::Color background) {
    rectangle.setSize(cell_size);
    rectangle.setFillColor(background);
    text.setFont(font);
    text.setStyle(style);
    text.setCharacterSize(character_size);
  }

  // The code point whose glyph stands for a cell's own, for a test that says
  // what a code point the font lacks must look like; the background keeps
  // the width of the cell's own code point. Empty: every cell as it is.
  void setGlyphOf(std::function<char32_t(char32_t)> glyph_of) { shown_as = std::move(glyph_of); }

  // One cell as the display collects it: rectangle (in the cell's own
  // background, two cells wide for a wide character), then glyph.
  void drawCell(sf::RenderTarget& target, const zp::CellBatch::Cell& cell) {
    const sf::Color background = rectangle.getFillColor();
    const sf::Vector2f size = rectangle.getSize();
    if (cell.paper.a != 0) rectangle.setFillColor(cell.paper);
    if (zp::columnsOf(cell.ch) == 2) rectangle.setSize(sf::Vector2f(size.x + size.x, size.y));
    rectangle.setPosition(cell.x - size.x / 10.0f, cell.y + size.y / 5.0f);
    target.draw(rectangle);
    rectangle.setFillColor(background);
    rectangle.setSize(size);
    text.setString(sf::String(static_cast<sf::Uint32>(shown_as ? shown_as(cell.ch) : cell.ch)));
    text.setPosition(cell.x, cell.y);
    text.setFillColor(cell.ink);
    target.draw(text);
  }

  void drawCells(sf::RenderTarget& target, const std::vector<zp::CellBatch::Cell>& cells) {
    for (const zp::CellBatch::Cell& cell : cells) {
      drawCell(target, cell);
    }
  }

  sf::Color background() const { return rectangle.getFillColor(); }
  // What a batch is given to draw the same cells: CellBatch::setLook(getText(), getRectangle()).
  const sf::Text& getText() const { return text; }
  const sf::RectangleShape& getRectangle() const { return rectangle; }

 private:
  sf::RectangleShape rectangle;
  sf::Text text;
  std::function<char32_t(char32_t)> shown_as;
};

}  // namespace zp_test

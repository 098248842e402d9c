// A cell batch of the test's own, given the look of the per-cell drawer's text
// and rectangle: whatever the character size, boldness, cell size and
// background, one draw call of the batch leaves the pixels that one rectangle
// and one text a cell leave, on a target just cleared to the background (where
// the batch trims backgrounds) and on one holding something else.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/CellBatch.h"
#include "LogCapture.h"
#include "PerCellDisplay.h"
#include "WindowFixture.h"

namespace {

using Cells = std::vector<zp::CellBatch::Cell>;

constexpr unsigned WIDTH = 640;
constexpr unsigned HEIGHT = 480;

int differing(const sf::Image& a, const sf::Image& b) {
  int count = 0;
  for (unsigned y = 0; y < HEIGHT; y++)
    for (unsigned x = 0; x < WIDTH; x++)
      if (a.getPixel(x, y) != b.getPixel(x, y)) count++;
  return count;
}

int notOfColor(const sf::Image& image, sf::Color color) {
  return static_cast<int>(WIDTH * HEIGHT) - zp_test::countPixels(image, sf::IntRect(0, 0, WIDTH, HEIGHT), color);
}

// Every printable character on whole cells in eight inks, then cells at half
// cells that overlap their neighbours and cells past every edge.
Cells cellsOn(sf::Vector2f cell) {
  const sf::Color inks[] = {sf::Color::Red,     sf::Color::Green, sf::Color::Yellow, sf::Color::Blue,
                            sf::Color::Magenta, sf::Color::Cyan,  sf::Color::White,  sf::Color(10, 200, 30)};
  Cells cells;
  for (int i = 0; i < 95; i++) {
    const float x = cell.x * static_cast<float>(1 + i % 20);
    const float y = cell.y * static_cast<float>(1 + i / 20);
    cells.push_back(zp::CellBatch::Cell{x, y, static_cast<char32_t>(' ' + i), inks[i % 8]});
  }
  const std::string overlapping = "W@gM|jQ~";
  for (int i = 0; i < 16; i++) {
    const float x = cell.x * (0.5f * static_cast<float>(i) + 1.5f);
    const float y = cell.y * 6.5f;
    cells.push_back(zp::CellBatch::Cell{x, y, static_cast<char32_t>(overlapping[static_cast<size_t>(i) % overlapping.size()]), inks[i % 8]});
  }
  const float right = static_cast<float>(WIDTH) - cell.x / 2.0f;
  const float bottom = static_cast<float>(HEIGHT) - cell.y / 2.0f;
  for (const sf::Vector2f at : {sf::Vector2f(-cell.x / 2.0f, cell.y), sf::Vector2f(right, cell.y),
                                sf::Vector2f(cell.x, -cell.y / 2.0f), sf::Vector2f(cell.x, bottom)}) {
    cells.push_back(zp::CellBatch::Cell{at.x, at.y, '#', sf::Color::White});
  }
  return cells;
}

class CellBatchWindowTest : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display (xvfb-run)";
    ASSERT_TRUE(font.loadFromFile(zp_test::runDir() + "/zp-font.ttf"));
    p_target = std::make_unique<sf::RenderTexture>();
    ASSERT_TRUE(p_target->create(WIDTH, HEIGHT));
  }

  // What the target holds after filling it with start and drawing the cells
  // through the batch.
  sf::Image batched(zp::CellBatch& batch, const Cells& cells, sf::Color start, bool target_clear) {
    p_target->clear(start);
    for (const zp::CellBatch::Cell& cell : cells) EXPECT_TRUE(batch.add(cell));
    batch.flush(*p_target, target_clear);
    EXPECT_TRUE(batch.getCells().empty());
    p_target->display();
    return p_target->getTexture().copyToImage();
  }

  // The same, drawn one rectangle and one text at a time.
  sf::Image perCell(zp_test::PerCellDisplay& reference, const Cells& cells, sf::Color start) {
    p_target->clear(start);
    reference.drawCells(*p_target, cells);
    p_target->display();
    return p_target->getTexture().copyToImage();
  }

  sf::Font font;
  std::unique_ptr<sf::RenderTexture> p_target;
};

// One batch takes the looks in turn: glyphs it placed for one look must not be
// drawn in the next (the second look differs from the first in boldness alone).
TEST_F(CellBatchWindowTest, EveryLookIsDrawnAsItsTextAndRectangleDraw) {
  struct Look {
    const char* what;
    unsigned int character_size;
    sf::Uint32 style;
    sf::Vector2f cell;
    sf::Color background;
  };
  const Look looks[] = {
      {"bold 25 on 12.8 x 32, black", 25, sf::Text::Bold, sf::Vector2f(12.8f, 32.0f), sf::Color::Black},
      {"regular 25 on 12.8 x 32, black", 25, sf::Text::Regular, sf::Vector2f(12.8f, 32.0f), sf::Color::Black},
      {"bold 40 on 20 x 48, blue", 40, sf::Text::Bold, sf::Vector2f(20.0f, 48.0f), sf::Color::Blue},
      {"regular 12 on 7 x 16, white", 12, sf::Text::Regular, sf::Vector2f(7.0f, 16.0f), sf::Color::White},
      {"bold 30 on 17.3 x 37.7, red", 30, sf::Text::Bold, sf::Vector2f(17.3f, 37.7f), sf::Color::Red},
  };
  // Not the background of any look: every background the batch draws shows.
  const sf::Color grey(40, 40, 40);
  zp::CellBatch batch;
  for (const Look& look : looks) {
    zp_test::PerCellDisplay reference;
    reference.setLook(font, look.character_size, look.style, look.cell, look.background);
    batch.setLook(reference.getText(), reference.getRectangle());
    const Cells cells = cellsOn(look.cell);

    const sf::Image on_clear = batched(batch, cells, look.background, true);
    const sf::Image on_clear_per_cell = perCell(reference, cells, look.background);
    // A frame of background alone would compare equal whatever was drawn.
    EXPECT_GT(notOfColor(on_clear_per_cell, look.background), 2000) << look.what;
    EXPECT_EQ(differing(on_clear, on_clear_per_cell), 0) << look.what << ", on a cleared target";

    const sf::Image on_grey = batched(batch, cells, grey, false);
    const sf::Image on_grey_per_cell = perCell(reference, cells, grey);
    EXPECT_GT(zp_test::countPixels(on_grey_per_cell, sf::IntRect(0, 0, WIDTH, HEIGHT), look.background), 2000)
        << look.what;
    EXPECT_EQ(differing(on_grey, on_grey_per_cell), 0) << look.what << ", on a target holding grey";
  }
  EXPECT_EQ(messages(), std::vector<std::string>());
}

// Before a look with a font there are no glyphs to draw: flush forgets the
// cells and leaves the target alone.
TEST_F(CellBatchWindowTest, WithoutAFontNothingIsDrawnAndTheCellsAreForgotten) {
  const sf::Color grey(40, 40, 40);
  const Cells cells = {{20.0f, 20.0f, 'M', sf::Color::Red}, {40.0f, 20.0f, ' ', sf::Color::Red}};
  zp::CellBatch batch;
  EXPECT_EQ(notOfColor(batched(batch, cells, grey, false), grey), 0) << "no look";

  sf::RectangleShape rectangle(sf::Vector2f(12.8f, 32.0f));
  rectangle.setFillColor(sf::Color::Blue);
  batch.setLook(sf::Text(), rectangle);
  EXPECT_EQ(notOfColor(batched(batch, cells, grey, false), grey), 0) << "a text without a font";
  EXPECT_EQ(notOfColor(batched(batch, cells, grey, true), grey), 0) << "a text without a font, cleared";
}

}  // namespace

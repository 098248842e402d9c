// A window whose view draws into part of it only, as a game keeps its aspect
// on a resized window: the batched characters land in that part, where the
// same cells drawn one rectangle and one text at a time land, and nowhere else.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/CellBatch.h"
#include <zephel/graphics/DisplayManager.h>
#include "PerCellDisplay.h"
#include "WindowFixture.h"

namespace {

using Cells = std::vector<zp::CellBatch::Cell>;

class DisplayViewportWindowTest : public zp_test::WindowFixture {
 protected:
  static zp::DisplayManager& display() { return zp::DisplayManager::getInstance(); }
  static zp::CellBatch& batch() { return *display().getCellBatch(); }

  // A full screen of characters in every colour.
  static void fullScreen() {
    const zp::Color colors[] = {zp::RED, zp::GREEN, zp::YELLOW, zp::BLUE, zp::MAGENTA, zp::CYAN, zp::WHITE};
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 80; x++)
        display().drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)),
                                static_cast<char>('!' + (x * 3 + y) % 94), colors[(x + y) % 7]);
  }

  // The pixels of the window outside the rectangle that differ from black.
  static int inkOutside(const sf::Image& image, sf::IntRect inside) {
    int count = 0;
    for (int y = 0; y < 768; y++)
      for (int x = 0; x < 1024; x++) {
        if (inside.contains(x, y)) continue;
        const sf::Color c = image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
        if (c.r != 0 || c.g != 0 || c.b != 0) count++;
      }
    return count;
  }

  static int differing(const sf::Image& a, const sf::Image& b) {
    int count = 0;
    for (unsigned y = 0; y < 768; y++)
      for (unsigned x = 0; x < 1024; x++)
        if (a.getPixel(x, y) != b.getPixel(x, y)) count++;
    return count;
  }
};

TEST_F(DisplayViewportWindowTest, CharactersLandInTheViewportAsPerCellDrawingPutsThem) {
  zp_test::PerCellDisplay reference;
  ASSERT_TRUE(reference.load());
  sf::RenderWindow& window = *display().peekWindow();
  struct Case {
    const char* what;
    sf::FloatRect viewport;
    sf::IntRect pixels;  // the window pixels the viewport covers
  };
  const Case cases[] = {
      {"the left half", sf::FloatRect(0.0f, 0.0f, 0.5f, 1.0f), sf::IntRect(0, 0, 512, 768)},
      {"the middle quarter", sf::FloatRect(0.25f, 0.25f, 0.5f, 0.5f), sf::IntRect(256, 192, 512, 384)},
      {"bars above and below", sf::FloatRect(0.0f, 0.125f, 1.0f, 0.75f), sf::IntRect(0, 96, 1024, 576)},
  };
  for (const Case& c : cases) {
    sf::View view(sf::FloatRect(0.0f, 0.0f, 1024.0f, 768.0f));
    view.setViewport(c.viewport);

    clearWindow(sf::Color::Black);
    window.setView(view);
    batch().clear();
    fullScreen();
    const Cells cells = batch().getCells();
    const sf::Image batched = capture();
    // The view is the window's own, and it stays.
    EXPECT_EQ(window.getView().getViewport(), c.viewport) << c.what;

    clearWindow(sf::Color::Black);
    reference.drawCells(window, cells);
    const sf::Image per_cell = capture();
    window.setView(window.getDefaultView());

    // The reference itself keeps to the viewport, and inks a quarter of it or more.
    EXPECT_EQ(inkOutside(per_cell, c.pixels), 0) << c.what;
    EXPECT_GT(zp_test::countPixels(per_cell, c.pixels, sf::Color::Black), 0) << c.what;
    EXPECT_LT(zp_test::countPixels(per_cell, c.pixels, sf::Color::Black), c.pixels.width * c.pixels.height * 3 / 4)
        << c.what;
    EXPECT_EQ(inkOutside(batched, c.pixels), 0) << c.what;
    EXPECT_EQ(differing(batched, per_cell), 0) << c.what;
  }
}

// On a window that presentFrame has just cleared the batch leaves out
// backgrounds that would paint the clear colour again; with a viewport it must
// still draw the same frame.
TEST_F(DisplayViewportWindowTest, OnAFreshlyClearedWindowTheBatchKeepsToTheViewport) {
  zp_test::PerCellDisplay reference;
  ASSERT_TRUE(reference.load());
  sf::RenderWindow& window = *display().peekWindow();
  sf::View view(sf::FloatRect(0.0f, 0.0f, 1024.0f, 768.0f));
  view.setViewport(sf::FloatRect(0.5f, 0.0f, 0.5f, 1.0f));
  const sf::IntRect right_half(512, 0, 512, 768);
  window.setView(view);
  ASSERT_EQ(display().presentFrame(), 0);

  // A texture read of the back buffer after the batch went in, before the
  // frame is shown and the buffer cleared.
  sf::Texture back_buffer;
  ASSERT_TRUE(back_buffer.create(1024, 768));
  fullScreen();
  const Cells cells = batch().getCells();
  batch().flush(window, true);
  back_buffer.update(window);
  const sf::Image batched = back_buffer.copyToImage();
  ASSERT_EQ(display().presentFrame(), 0);

  reference.drawCells(window, cells);
  back_buffer.update(window);
  const sf::Image per_cell = back_buffer.copyToImage();
  window.setView(window.getDefaultView());

  EXPECT_EQ(inkOutside(per_cell, right_half), 0);
  EXPECT_LT(zp_test::countPixels(per_cell, right_half, sf::Color::Black), 512 * 768 * 3 / 4);
  EXPECT_EQ(inkOutside(batched, right_half), 0);
  EXPECT_EQ(differing(batched, per_cell), 0);
}

}  // namespace

/*
 * Supplies the pixel checks and the window fixture for tests that draw into a real X window. The
 * free functions read an image only inside the part of an area that lies in the image, and they
 * map float rectangles to the whole pixels they cover. shownPixels reads what the X server holds
 * for a window over any connection. SetUp resets the configuration, loads baseConfig and starts
 * the display manager. capture and clearWindow flush the display's held characters first, so the
 * back buffer they read or overwrite is complete.
 */
#include "WindowFixture.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include <zephel/core/Config.h>
#include <zephel/graphics/DisplayManager.h>

// Xlib's macros would clash with the names above, so it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zp_test {

std::string runDir() {
  // When ZP_RUN_DIR is unset, files are looked up in the current directory.
  const char* dir = std::getenv("ZP_RUN_DIR");
  return dir != nullptr ? dir : ".";
}

int countPixels(const sf::Image& image, sf::IntRect area, sf::Color color) {
  int count = 0;
  const sf::Vector2u size = image.getSize();
  for (int y = area.top; y < area.top + area.height; y++) {
    for (int x = area.left; x < area.left + area.width; x++) {
      // Pixels outside the image are skipped, so an area partly off screen counts only its visible
      // part, and an empty area gives 0.
      if (x < 0 || y < 0 || x >= static_cast<int>(size.x) || y >= static_cast<int>(size.y)) {
        continue;
      }
      const sf::Color c = image.getPixel(x, y);
      if (c.r == color.r && c.g == color.g && c.b == color.b) {
        count++;
      }
    }
  }
  return count;
}

sf::IntRect pixelBounds(const sf::Image& image, sf::IntRect area, const std::function<bool(sf::Color)>& test) {
  const sf::Vector2u size = image.getSize();
  // -1 means that nothing has been found yet; only pixels with x, y >= 0 are recorded, so left
  // stays -1 exactly when no pixel passed the test.
  int left = -1;
  int top = -1;
  int right = -1;
  int bottom = -1;
  for (int y = area.top; y < area.top + area.height; y++) {
    for (int x = area.left; x < area.left + area.width; x++) {
      if (x < 0 || y < 0 || x >= static_cast<int>(size.x) || y >= static_cast<int>(size.y)) {
        continue;
      }
      if (!test(image.getPixel(x, y))) {
        continue;
      }
      if (left < 0 || x < left) left = x;
      if (right < 0 || x > right) right = x;
      if (top < 0 || y < top) top = y;
      if (bottom < 0 || y > bottom) bottom = y;
    }
  }
  if (left < 0) {
    return sf::IntRect(0, 0, 0, 0);
  }
  // Bounds are inclusive, so matches at x 3 to 5 give a width of 3.
  return sf::IntRect(left, top, right - left + 1, bottom - top + 1);
}

sf::IntRect pixelsCovered(float left, float top, float width, float height) {
  // The first pixel whose centre is at or after the start, up to the last whose
  // centre is before the end.
  const int first_x = static_cast<int>(std::ceil(left - 0.5f));
  // Example, cell column 1: left 12.8, width 12.8 gives first_x = ceil(12.3) = 13 and end_x =
  // ceil(25.1) = 26, so pixels 13 to 25 (13 wide); neighbouring cells alternate 13 and 12 pixels.
  const int end_x = static_cast<int>(std::ceil(left + width - 0.5f));
  const int first_y = static_cast<int>(std::ceil(top - 0.5f));
  const int end_y = static_cast<int>(std::ceil(top + height - 0.5f));
  return sf::IntRect(first_x, first_y, end_x - first_x, end_y - first_y);
}

// Cell (1, 0) gives x 13 to 25 and y ceil(-0.5) = 0 up to ceil(31.5) = 32, so rows 0 to 31.
sf::IntRect cellArea(float x, float y) { return pixelsCovered(x * 12.8f, y * 32.0f, 12.8f, 32.0f); }

// The trailing comma lets restartDisplay put more items in front without a separator.
std::string WindowFixture::baseConfig() { return "headless:false,font_file:" + runDir() + "/zp-font.ttf,"; }

void WindowFixture::SetUp() {
  LogCapture::SetUp();
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display (xvfb-run)";
  // Resetting first keeps items loaded by an earlier test from staying in effect.
  zp::Config::getInstance().reset();
  zp::Config::getInstance().loadConfig(baseConfig());
  ASSERT_EQ(zp::DisplayManager::getInstance().startUp(), 0);
  ASSERT_NE(zp::DisplayManager::getInstance().peekWindow(), nullptr);
}

void WindowFixture::TearDown() {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  // A failed start-up can leave the window open without the manager started.
  if (display.isStarted() || display.peekWindow() != nullptr) {
    display.shutDown();
  }
  LogCapture::TearDown();
}

int WindowFixture::restartDisplay(const std::string& extra_config) {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  if (display.isStarted()) {
    display.shutDown();
  }
  zp::Config::getInstance().reset();
  // The first occurrence of a key wins, so the extra items go first.
  zp::Config::getInstance().loadConfig(extra_config + baseConfig());
  // The result is returned, not asserted, so tests can check configurations that make start-up
  // fail.
  return display.startUp();
}

sf::Image shownPixels(void* p_display, unsigned long window, unsigned width, unsigned height) {
  sf::Image image;
  image.create(width, height, sf::Color::Black);
  if (p_display == nullptr) return image;
  XImage* p_image = XGetImage(static_cast<Display*>(p_display), window, 0, 0, width, height, AllPlanes, ZPixmap);
  // With no connection, or when the read fails, the caller gets the all-black image.
  if (p_image == nullptr) return image;
  if (p_image->bits_per_pixel == 32 && p_image->byte_order == LSBFirst && p_image->red_mask == 0xff0000 &&
      p_image->green_mask == 0xff00 && p_image->blue_mask == 0xff) {
    // The usual layout of a 24-bit screen, read row by row: frame sequences
    // read hundreds of windows.
    std::vector<sf::Uint8> pixels(static_cast<size_t>(width) * height * 4);
    for (unsigned y = 0; y < height; y++) {
      // Rows are stepped by bytes_per_line, not width * 4, because X may pad each row.
      const auto* p_row = reinterpret_cast<const unsigned char*>(p_image->data + y * p_image->bytes_per_line);
      sf::Uint8* p_out = &pixels[static_cast<size_t>(y) * width * 4];
      for (unsigned x = 0; x < width; x++) {
        // In this layout each pixel is stored as blue, green, red, pad, so the bytes are swapped
        // into SFML's red, green, blue, alpha order, with alpha forced to 255.
        p_out[4 * x] = p_row[4 * x + 2];
        p_out[4 * x + 1] = p_row[4 * x + 1];
        p_out[4 * x + 2] = p_row[4 * x];
        p_out[4 * x + 3] = 255;
      }
    }
    XDestroyImage(p_image);
    image.create(width, height, pixels.data());
    return image;
  }
  for (unsigned y = 0; y < height; y++)
    for (unsigned x = 0; x < width; x++) {
      // Any other layout goes through XGetPixel one pixel at a time, which is slower.
      const unsigned long pixel = XGetPixel(p_image, static_cast<int>(x), static_cast<int>(y));
      image.setPixel(x, y,
                     sf::Color(static_cast<sf::Uint8>((pixel & p_image->red_mask) >> 16),
                               static_cast<sf::Uint8>((pixel & p_image->green_mask) >> 8),
                               static_cast<sf::Uint8>(pixel & p_image->blue_mask)));
    }
  XDestroyImage(p_image);
  return image;
}

sf::Image WindowFixture::capture() const {
  sf::RenderWindow* p_window = zp::DisplayManager::getInstance().peekWindow();
  if (p_window == nullptr) {
    // This is a non-fatal failure with an empty image, so the test goes on and reports its own
    // checks.
    ADD_FAILURE() << "capture() without a window";
    return sf::Image();
  }
  // The display holds the characters of a pass until it flushes them.
  zp::DisplayManager::getInstance().flush();
  sf::Texture texture;
  texture.create(p_window->getSize().x, p_window->getSize().y);
  // The texture is sized to the window and filled from its current back buffer, which copyToImage
  // then reads.
  texture.update(*p_window);
  return texture.copyToImage();
}

void WindowFixture::clearWindow(sf::Color color) const {
  sf::RenderWindow* p_window = zp::DisplayManager::getInstance().peekWindow();
  if (p_window != nullptr) {
    // Drawing straight into the window: what was collected goes first.
    zp::DisplayManager::getInstance().flush();
    p_window->clear(color);
  }
}

}  // namespace zp_test

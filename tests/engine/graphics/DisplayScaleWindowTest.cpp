// A window larger than the game's configured size: scaled by the
// configuration, by the screen's density, by the player resizing it, and full
// screen; the grid drawn as the cells drawn one by one at that size, the
// mouse mapped back to the right cell, and screenshots of what is shown.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Config.h>
#include <zephel/events/EventMouse.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/input/InputManager.h>
#include <zephel/world/WorldManager.h>
#include "graphics/CellBatch.h"
#include "InputRecorder.h"
#include "PerCellDisplay.h"
#include "WindowFixture.h"
#include "XInput.h"

// Last: its macros would clash with the names above.
#include <X11/Xlib.h>
#undef None
#undef Bool

namespace {

using Cells = std::vector<zp::CellBatch::Cell>;

// A game of 20 x 4 cells of 16 x 24 pixels: small enough that three times its
// size fits on the virtual screen.
const std::string SMALL = "window_horizontal_pixels:320,window_vertical_pixels:96,window_horizontal_chars:20,"
                          "window_vertical_chars:4,";
constexpr float CELL_W = 16.0f;
constexpr float CELL_H = 24.0f;

zp::DisplayManager& display() { return zp::DisplayManager::getInstance(); }

// The pixels the X server shows for the game's window.
sf::Image shown(Display* p_x) {
  sf::RenderWindow& window = *display().peekWindow();
  window.getPosition();  // a round trip: the frame is up once it returns
  const sf::Vector2u size = window.getSize();
  return zp_test::shownPixels(p_x, window.getSystemHandle(), size.x, size.y);
}

// The first pixel where two images differ, or "" when they are the same.
std::string difference(const sf::Image& a, const sf::Image& b) {
  if (a.getSize() != b.getSize()) return "the sizes differ";
  for (unsigned y = 0; y < a.getSize().y; y++)
    for (unsigned x = 0; x < a.getSize().x; x++)
      if (a.getPixel(x, y) != b.getPixel(x, y))
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs: " +
               std::to_string(a.getPixel(x, y).toInteger()) + " against " + std::to_string(b.getPixel(x, y).toInteger());
  return "";
}

// What the test draws: every cell of the grid, in 24-bit inks, some on
// backgrounds of their own, box drawing and letters past ASCII among them.
struct Drawn {
  int x, y;
  char32_t ch;
  zp::Rgba ink;
  zp::Rgba paper;
};
std::vector<Drawn> screen() {
  const std::u32string text = U"\x250C\x2500\x2510 A\x2591\x2592\x2593 \x3A9\x436 #@gjQ|~%";
  std::vector<Drawn> out;
  for (int y = 0; y < 4; y++) {
    for (int x = 0; x < 20; x++) {
      const unsigned char shade = static_cast<unsigned char>(40 + 10 * x);
      const zp::Rgba paper = (x + y) % 3 == 0 ? zp::Rgba(0, shade, static_cast<unsigned char>(60 * y)) : zp::Rgba();
      out.push_back({x, y, text[static_cast<size_t>((x + 5 * y) % static_cast<int>(text.size()))],
                     zp::Rgba(255, static_cast<unsigned char>(12 * x), static_cast<unsigned char>(60 * y)), paper});
    }
  }
  return out;
}

class DisplayScaleWindowTest : public zp_test::WindowFixture {
 protected:
  void SetUp() override {
    // Reads of what the X server shows: no other test's window may cover it.
    ASSERT_EQ(zp_test::startPrivateXServer(extraServerOptions()), "");
    WindowFixture::SetUp();
    p_x = XOpenDisplay(nullptr);
    ASSERT_NE(p_x, nullptr);
  }
  void TearDown() override {
    p_input.reset();
    if (zp::InputManager::getInstance().isStarted()) zp::InputManager::getInstance().shutDown();
    if (zp::WorldManager::getInstance().isStarted()) zp::WorldManager::getInstance().shutDown();
    if (p_x != nullptr) XCloseDisplay(p_x);
    WindowFixture::TearDown();
  }
  virtual std::vector<std::string> extraServerOptions() const { return {}; }

  // Draws the screen through the display and shows it.
  void drawScreen() {
    for (const Drawn& d : screen())
      display().drawCharacter(zp::Vector(static_cast<float>(d.x), static_cast<float>(d.y)), d.ch, d.ink, d.paper);
    display().presentFrame();
  }

  // The screen drawn cell by cell straight into the window, at scale s with
  // the grid's corner at (left, top), as the display would lay it out; then
  // what the window shows. The display's next frame is drawn whole again.
  sf::Image reference(float s, float left, float top) {
    zp_test::PerCellDisplay per_cell;
    const zp::Rgba bg = display().getBackgroundColor();
    per_cell.setLook(display().getFont(), static_cast<unsigned int>(2.0f * std::min(CELL_W * s, CELL_H * s)),
                     sf::Text::Bold, sf::Vector2f(CELL_W * s, CELL_H * s), sf::Color(bg.r, bg.g, bg.b));
    Cells cells;
    for (const Drawn& d : screen()) {
      const sf::Color paper = d.paper.isNone() ? sf::Color::Transparent : sf::Color(d.paper.r, d.paper.g, d.paper.b);
      cells.push_back(zp::CellBatch::Cell{left + static_cast<float>(d.x) * CELL_W * s,
                                          top + static_cast<float>(d.y) * CELL_H * s, d.ch,
                                          sf::Color(d.ink.r, d.ink.g, d.ink.b, d.ink.a), paper});
    }
    sf::RenderWindow& window = *display().getWindow();
    window.clear(sf::Color(bg.r, bg.g, bg.b));
    per_cell.drawCells(window, cells);
    window.display();
    const sf::Image image = shown(p_x);
    display().presentFrame();  // ends the pass that drew straight into the window
    return image;
  }

  // Starts the world and the input manager, and a recorder of mouse events,
  // with the pointer over the window.
  void startInput() {
    zp::WorldManager& world = zp::WorldManager::getInstance();
    ASSERT_EQ(world.startUp(), 0);
    ASSERT_EQ(zp::InputManager::getInstance().startUp(), 0);
    p_input = std::make_unique<zp_test::XInput>(display().peekWindow()->getSystemHandle());
    ASSERT_TRUE(p_input->ok());
    ASSERT_TRUE(p_input->focus());
    p_recorder = new zp_test::InputRecorder();
    pass();
  }
  std::vector<zp_test::InputRecord> pass(int settle_ms = 80) {
    p_input->settle(settle_ms);
    zp::InputManager::getInstance().getInput();
    return p_recorder->take();
  }
  // The cell the pointer is reported in when moved to a window pixel.
  std::string cellAt(int x, int y) {
    p_input->moveTo(x, y);
    for (const zp_test::InputRecord& r : pass()) {
      if (r.type == zp::MSE_EVENT && r.action == zp::Mouse::MOVED)
        return std::to_string(static_cast<int>(std::floor(r.position.getX()))) + "," +
               std::to_string(static_cast<int>(std::floor(r.position.getY())));
    }
    return "none";
  }

  Display* p_x = nullptr;
  std::unique_ptr<zp_test::XInput> p_input;
  zp_test::InputRecorder* p_recorder = nullptr;
};

TEST_F(DisplayScaleWindowTest, AScaledGridIsTheCellByCellDrawingAtThatSize) {
  for (const int s : {1, 2, 3}) {
    SCOPED_TRACE("scale " + std::to_string(s));
    ASSERT_EQ(restartDisplay(SMALL + "window_scale:" + std::to_string(s) + ","), 0);
    EXPECT_EQ(display().peekWindow()->getSize(), sf::Vector2u(320u * s, 96u * s));
    EXPECT_EQ(display().getWindowScale(), static_cast<float>(s));
    // The game's own size does not change: shapes and cells are as configured.
    EXPECT_EQ(display().getHorizontalPixels(), 320);
    const sf::Image expected = reference(static_cast<float>(s), 0.0f, 0.0f);
    drawScreen();
    EXPECT_EQ(difference(shown(p_x), expected), "");
  }
}

TEST_F(DisplayScaleWindowTest, TheMouseIsMappedToTheCellUnderItAtEveryScale) {
  for (const int s : {1, 2, 3}) {
    SCOPED_TRACE("scale " + std::to_string(s));
    ASSERT_EQ(restartDisplay(SMALL + "window_scale:" + std::to_string(s) + ","), 0);
    startInput();
    // The first and the last pixel of a cell are in it.
    for (const auto& cell : {std::pair<int, int>(0, 0), {7, 2}, {19, 3}}) {
      const int left = static_cast<int>(static_cast<float>(cell.first) * CELL_W * static_cast<float>(s));
      const int top = static_cast<int>(static_cast<float>(cell.second) * CELL_H * static_cast<float>(s));
      const std::string want = std::to_string(cell.first) + "," + std::to_string(cell.second);
      EXPECT_EQ(cellAt(left, top), want);
      EXPECT_EQ(cellAt(left + static_cast<int>(CELL_W) * s - 1, top + static_cast<int>(CELL_H) * s - 1), want);
    }
    p_input.reset();
    zp::InputManager::getInstance().shutDown();
    zp::WorldManager::getInstance().shutDown();
  }
}

// A window the player resizes: the grid scaled to fit, centred between bars
// of the background, and the mouse still on the right cell.
TEST_F(DisplayScaleWindowTest, AResizedWindowLetterboxesTheScaledGrid) {
  ASSERT_EQ(restartDisplay(SMALL + "window_style:resizable,window_scale:1,"), 0);
  startInput();
  XResizeWindow(p_x, display().peekWindow()->getSystemHandle(), 700, 300);
  XSync(p_x, False);
  pass(300);
  // The GL driver takes a new size for the window's buffers at the first
  // frame shown after it: the frames compared come after that.
  display().presentFrame();
  ASSERT_EQ(display().peekWindow()->getSize(), sf::Vector2u(700u, 300u));
  // 700 / 320 = 2.1875 across, 300 / 96 = 3.125 down: 2.1875, 210 pixels high,
  // 45 above and below.
  const float s = 2.1875f;
  EXPECT_EQ(display().getWindowScale(), s);
  const sf::Image expected = reference(s, 0.0f, 45.0f);
  drawScreen();
  const sf::Image got = shown(p_x);
  EXPECT_EQ(difference(got, expected), "");
  EXPECT_EQ(got.getPixel(350, 20), sf::Color::Black);
  EXPECT_EQ(cellAt(0, 45), "0,0");
  EXPECT_EQ(cellAt(699, 254), "19,3");
  EXPECT_EQ(cellAt(35, 45 + 53), "1,1");
  EXPECT_EQ(display().getColumns(), 20);
}

// A bitmap font's pixels stay whole: its window scales by whole steps only,
// letterboxed around what is left over.
TEST_F(DisplayScaleWindowTest, ABitmapFontScalesByWholeStepsOnly) {
  ASSERT_EQ(restartDisplay(SMALL + "font_file:/usr/share/consolefonts/Lat15-Terminus16.psf.gz,window_scale:1.5,"
                                   "window_style:resizable,"),
            0);
  // Cells of 8 x 16 pixels, a scale of 1.5 taken down to 1.
  EXPECT_EQ(display().getWindowScale(), 1.0f);
  EXPECT_EQ(display().peekWindow()->getSize(), sf::Vector2u(160u, 64u));
  startInput();
  XResizeWindow(p_x, display().peekWindow()->getSystemHandle(), 500, 200);
  XSync(p_x, False);
  pass(300);
  display().presentFrame();
  // 500 / 160 = 3.125 and 200 / 64 = 3.125: three, 10 pixels spare across
  // on either side and 4 down.
  EXPECT_EQ(display().getWindowScale(), 3.0f);
  for (const auto& cell : {std::pair<int, int>(0, 0), {19, 3}})
    display().drawCharacter(zp::Vector(static_cast<float>(cell.first), static_cast<float>(cell.second)), U' ',
                            zp::WHITE, zp::Rgba(0, 0, 255));
  display().presentFrame();
  const sf::Image got = shown(p_x);
  EXPECT_EQ(got.getPixel(10, 4), sf::Color::Blue);
  EXPECT_EQ(got.getPixel(33, 51), sf::Color::Blue);
  EXPECT_EQ(got.getPixel(9, 4), sf::Color::Black);
  EXPECT_EQ(got.getPixel(34, 51), sf::Color::Black);
  EXPECT_EQ(got.getPixel(466, 148), sf::Color::Blue);
  EXPECT_EQ(got.getPixel(489, 195), sf::Color::Blue);
  EXPECT_EQ(got.getPixel(490, 195), sf::Color::Black);
  EXPECT_EQ(cellAt(10, 4), "0,0");
  EXPECT_EQ(cellAt(489, 195), "19,3");
  EXPECT_EQ(cellAt(466, 148), "19,3");
}

// With "grow" the cells keep their size and more of them fit; the view
// follows, as for a terminal.
TEST_F(DisplayScaleWindowTest, AGrowingWindowShowsMoreCellsAndTheViewFollows) {
  ASSERT_EQ(restartDisplay(SMALL + "window_style:resizable,window_resize:grow,window_scale:1,"), 0);
  startInput();
  XResizeWindow(p_x, display().peekWindow()->getSystemHandle(), 500, 130);
  XSync(p_x, False);
  pass(300);
  // The GL driver takes a new size for the window's buffers at the first
  // frame shown after it: the frames compared come after that.
  display().presentFrame();
  // 500 / 16 = 31.25 and 130 / 24 = 5.4 cells.
  EXPECT_EQ(display().getColumns(), 31);
  EXPECT_EQ(display().getRows(), 5);
  EXPECT_EQ(display().getWindowScale(), 1.0f);
  EXPECT_TRUE(logged("DisplayManager::updateWindowSize(): Window now 31 x 5 characters."));
  const zp::Box view = zp::WorldManager::getInstance().getView();
  EXPECT_EQ(view.getHorizontal(), 31.0f);
  EXPECT_EQ(view.getVertical(), 5.0f);
  display().drawCharacter(zp::Vector(30, 4), U' ', zp::Rgba(255, 0, 0), zp::Rgba(0, 0, 255));
  display().presentFrame();
  const sf::Image got = shown(p_x);
  // The new last cell, [480, 496) x [96 + 4.8, 120 + 4.8), has its background.
  EXPECT_EQ(got.getPixel(482, 110), sf::Color::Blue);
  EXPECT_EQ(cellAt(495, 119), "30,4");
}

TEST_F(DisplayScaleWindowTest, AltEnterGoesFullScreenScaledAndBack) {
  ASSERT_EQ(restartDisplay(SMALL + "window_scale:2,"), 0);
  startInput();
  ASSERT_TRUE(p_input->keyDown("Alt_L"));
  ASSERT_TRUE(p_input->tap("Return"));
  ASSERT_TRUE(p_input->keyUp("Alt_L"));
  pass(300);
  ASSERT_TRUE(display().isFullscreen());
  // The screen is 1280 x 1024: four times 320 across, letterboxed down.
  EXPECT_EQ(display().peekWindow()->getSize(), sf::Vector2u(1280u, 1024u));
  EXPECT_EQ(display().getWindowScale(), 4.0f);
  const sf::Image expected = reference(4.0f, 0.0f, 320.0f);
  drawScreen();
  EXPECT_EQ(difference(shown(p_x), expected), "");
  // The input goes on in the new window.
  p_input = std::make_unique<zp_test::XInput>(display().peekWindow()->getSystemHandle());
  ASSERT_TRUE(p_input->focus());
  pass(200);
  EXPECT_EQ(cellAt(1279, 320 + 383), "19,3");
  ASSERT_TRUE(p_input->keyDown("Alt_L"));
  ASSERT_TRUE(p_input->tap("Return"));
  ASSERT_TRUE(p_input->keyUp("Alt_L"));
  pass(300);
  EXPECT_FALSE(display().isFullscreen());
  EXPECT_EQ(display().peekWindow()->getSize(), sf::Vector2u(640u, 192u));
  EXPECT_EQ(display().getWindowScale(), 2.0f);
}

TEST_F(DisplayScaleWindowTest, AScreenshotHoldsTheFrameShownAndTheKeyWritesTheNextFreeName) {
  ASSERT_EQ(restartDisplay(SMALL + "window_scale:2,"), 0);
  const std::string path = zp_test::tempDir() + "/shot.png";
  ASSERT_EQ(display().takeScreenshot(path), 0);
  drawScreen();
  sf::Image file;
  ASSERT_TRUE(file.loadFromFile(path));
  EXPECT_EQ(difference(file, shown(p_x)), "");
  EXPECT_TRUE(logged("DisplayManager::presentFrame(): Screenshot written to '" + path + "'."));
  // Only one frame is written.
  std::filesystem::remove(path);
  drawScreen();
  EXPECT_FALSE(std::filesystem::exists(path));
  // A place that cannot be written is reported.
  ASSERT_EQ(display().takeScreenshot("/nonexistent/dir/shot.png"), 0);
  drawScreen();
  EXPECT_TRUE(logged("DisplayManager::presentFrame(): Error! Unable to write screenshot '/nonexistent/dir/shot.png'."));

  // F12 in the window writes screenshot-001.png, then -002, in the working directory.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(zp_test::tempDir());
  startInput();
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(p_input->tap("F12"));
    pass();
    drawScreen();
  }
  EXPECT_TRUE(std::filesystem::exists("screenshot-001.png"));
  EXPECT_TRUE(std::filesystem::exists("screenshot-002.png"));
  std::filesystem::current_path(before);
}

TEST_F(DisplayScaleWindowTest, AScreenshotKeyTurnedOffWritesNothing) {
  ASSERT_EQ(restartDisplay(SMALL + "screenshot_key:none,"), 0);
  const std::filesystem::path before = std::filesystem::current_path();
  const std::string dir = zp_test::tempDir() + "/off";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  startInput();
  ASSERT_TRUE(p_input->tap("F12"));
  pass();
  drawScreen();
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::current_path(before);
}

// A dense screen: the window is scaled by whole steps of 96 dots per inch
// without the player editing a file.
class DenseScreenWindowTest : public DisplayScaleWindowTest {
 protected:
  std::vector<std::string> extraServerOptions() const override { return {"-dpi", "192"}; }
};

TEST_F(DenseScreenWindowTest, TheWindowIsScaledByTheScreensDensity) {
  ASSERT_EQ(restartDisplay(SMALL), 0);
  EXPECT_EQ(display().getWindowScale(), 2.0f);
  EXPECT_EQ(display().peekWindow()->getSize(), sf::Vector2u(640u, 192u));
  // A scale given in the configuration wins.
  ASSERT_EQ(restartDisplay(SMALL + "window_scale:1,"), 0);
  EXPECT_EQ(display().getWindowScale(), 1.0f);
  // The default game would not fit twice on the screen: it stays at 1.
  ASSERT_EQ(restartDisplay(""), 0);
  EXPECT_EQ(display().getWindowScale(), 1.0f);
}

}  // namespace

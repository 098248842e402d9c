// Sequences of frames shown by the display, which draws again only the tiles
// whose cells changed since the last frame, read back from the real window: each
// frame must be the one drawn from scratch, every cell as one rectangle and one
// text, whether the last frame is kept in the window's back buffer or in an
// off-screen image. The tiles drawn show that the display did skip what stayed.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/CellBatch.h"
#include "graphics/CellCanvas.h"
#include <zephel/graphics/DisplayManager.h>
#include <zephel/graphics/Shape.h>
#include <zephel/world/Box.h>
#include <zephel/world/WorldManager.h>
#include "PerCellDisplay.h"
#include "WindowFixture.h"
#include "XInput.h"

// Xlib's macros would clash with the names above, so it comes last.
#include <X11/Xlib.h>
#undef None
#undef Bool

namespace {

using Cells = std::vector<zp::CellBatch::Cell>;

zp::DisplayManager& display() { return zp::DisplayManager::getInstance(); }
zp::CellBatch& batch() { return *display().getCellBatch(); }
zp::CellCanvas& canvas() { return *display().getCellCanvas(); }

const zp::Color INKS[] = {zp::RED, zp::GREEN, zp::YELLOW, zp::BLUE, zp::MAGENTA, zp::CYAN, zp::WHITE};

// The pixels that differ, and the first of them.
std::string difference(const sf::Image& shown, const sf::Image& reference) {
  if (shown.getSize() != reference.getSize()) return "the sizes differ";
  // Both read from the window, alpha 255 alike: most frames are equal bytes.
  const size_t bytes = static_cast<size_t>(shown.getSize().x) * shown.getSize().y * 4;
  if (std::memcmp(shown.getPixelsPtr(), reference.getPixelsPtr(), bytes) == 0) return "";
  int count = 0;
  unsigned first_x = 0;
  unsigned first_y = 0;
  for (unsigned y = 0; y < shown.getSize().y; y++)
    for (unsigned x = 0; x < shown.getSize().x; x++) {
      const sf::Color a = shown.getPixel(x, y);
      const sf::Color b = reference.getPixel(x, y);
      if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
      if (count++ == 0) {
        first_x = x;
        first_y = y;
      }
    }
  if (count == 0) return "";
  std::ostringstream out;
  out << count << " pixels differ, the first at (" << first_x << ", " << first_y << ")";
  return out.str();
}

int differing(const sf::Image& a, const sf::Image& b) {
  int count = 0;
  for (unsigned y = 0; y < std::min(a.getSize().y, b.getSize().y); y++)
    for (unsigned x = 0; x < std::min(a.getSize().x, b.getSize().x); x++)
      if (a.getPixel(x, y) != b.getPixel(x, y)) count++;
  return count;
}

// A full screen of characters, in every colour, the same every time.
void fullScreen() {
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 80; x++)
      display().drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)),
                              static_cast<char>('!' + (x * 7 + y * 3) % 94), INKS[(x + 2 * y) % 7]);
}

// Some text here and there, with room around it.
void scatteredText() {
  for (int row = 1; row < 24; row += 3)
    display().drawText(zp::Vector(static_cast<float>(row % 7), static_cast<float>(row)),
                       "the quick brown fox jumps over the lazy dog #" + std::to_string(row), zp::ALIGN_LEFT,
                       INKS[row % 7]);
}

// Draws the parts of a frame: through the display, or for the reference each
// part's characters one rectangle and one text at a time straight into the
// window, with what draws into the window itself (shapes) in between.
class Painter {
 public:
  Painter(bool from_scratch, zp_test::PerCellDisplay& per_cell) : reference(from_scratch), p_per_cell(&per_cell) {}

  void cells(const std::function<void()>& draw) {
    if (!reference) {
      draw();
      return;
    }
    batch().clear();
    draw();
    const Cells collected = batch().getCells();
    batch().clear();
    p_per_cell->drawCells(*display().getWindow(), collected);
  }

  void shape(zp::Shape& shape, zp::Vector at) { shape.draw(at); }

 private:
  bool reference;
  zp_test::PerCellDisplay* p_per_cell;
};

// One frame: what is set before it is drawn (the view, the window's size),
// replayed the same in both passes, and what it draws.
struct Frame {
  std::function<void()> setup;
  std::function<void(Painter&)> draw;
};

class DisplayFramesWindowTest : public zp_test::WindowFixture {
 protected:
  void SetUp() override {
    // Reads of what the X server shows: a window of another test on a shared
    // server could cover this one.
    ASSERT_EQ(zp_test::startPrivateXServer(), "");
    WindowFixture::SetUp();
    ASSERT_NE(display().getCellCanvas(), nullptr);
    ASSERT_TRUE(reference.load());
    p_x = XOpenDisplay(nullptr);
    ASSERT_NE(p_x, nullptr);
  }

  void TearDown() override {
    if (p_x != nullptr) XCloseDisplay(p_x);
    zp::WorldManager::getInstance().setView(zp::Box(zp::Vector(0, 0), 80, 24));
    WindowFixture::TearDown();
  }

  // Presents the frame and reads what the window shows. Asking the window
  // where it is takes a round trip on the connection that presented the
  // frame, so the X server has put the whole frame up before it answers.
  sf::Image present() {
    sf::RenderWindow& window = *display().peekWindow();
    EXPECT_EQ(display().presentFrame(), 0);
    window.getPosition();
    const sf::Vector2u size = window.getSize();
    return zp_test::shownPixels(p_x, window.getSystemHandle(), size.x, size.y);
  }

  // The frames drawn from scratch, then the same frames through the display,
  // the last frame kept in the window or off-screen: each must show what its
  // reference shows. The tiles each frame of the second pass drew, in
  // tiles_drawn; changes[i] says whether frame i differs from frame i - 1,
  // which each reference must show too (or a tile left alone would pass
  // unseen).
  void expectSequence(const char* what, const std::vector<Frame>& frames, const std::vector<bool>& changes,
                      bool keep_window, std::vector<int>& tiles_drawn) {
    SCOPED_TRACE(std::string(what) + (keep_window ? ", kept in the window" : ", kept off-screen"));
    ASSERT_EQ(frames.size(), changes.size());
    canvas().setKeepWindow(keep_window);
    std::vector<sf::Image> references;
    for (const Frame& frame : frames) {
      frame.setup();
      // Drawing straight into the window: the display hears of it first.
      display().flush();
      Painter painter(true, reference);
      frame.draw(painter);
      references.push_back(present());
    }
    for (size_t i = 0; i < references.size(); i++) {
      const sf::Vector2u size = references[i].getSize();
      ASSERT_LT(
          zp_test::countPixels(references[i], sf::IntRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y)),
                               reference.background()),
          static_cast<int>(size.x * size.y) - 500)
          << "frame " << i << " of the reference shows next to nothing";
      if (i > 0 && changes[i]) {
        ASSERT_GT(differing(references[i], references[i - 1]), 0) << "frame " << i << " of the reference is its last";
      }
    }

    tiles_drawn.clear();
    tiles_painted.clear();
    for (size_t i = 0; i < frames.size(); i++) {
      frames[i].setup();
      Painter painter(false, reference);
      frames[i].draw(painter);
      const sf::Image shown = present();
      tiles_drawn.push_back(canvas().getTilesDrawn());
      tiles_painted.push_back(canvas().getTilesPainted());
      EXPECT_EQ(difference(shown, references[i]), "") << "frame " << i;
    }
  }

  // expectSequence both ways.
  void expectSequenceBothWays(const char* what, const std::vector<Frame>& frames, const std::vector<bool>& changes,
                              std::vector<int> tiles_drawn[2]) {
    expectSequence(what, frames, changes, true, tiles_drawn[0]);
    painted_both_ways[0] = tiles_painted;
    expectSequence(what, frames, changes, false, tiles_drawn[1]);
    painted_both_ways[1] = tiles_painted;
  }

  static void defaultSetup() {
    zp::WorldManager::getInstance().setView(zp::Box(zp::Vector(0, 0), 80, 24));
    sf::RenderWindow& window = *display().peekWindow();
    window.setView(window.getDefaultView());
  }

  zp_test::PerCellDisplay reference;
  Display* p_x = nullptr;
  // The tiles of each frame of the last sequence that were composed in
  // memory rather than drawn by the batch; and of the last two, both ways.
  std::vector<int> tiles_painted;
  std::vector<int> painted_both_ways[2];
};

TEST_F(DisplayFramesWindowTest, AStillScreenIsShownFrameAfterFrameWithoutDrawingATile) {
  std::vector<Frame> frames;
  for (int i = 0; i < 12; i++) {
    frames.push_back(Frame{defaultSetup, [](Painter& painter) {
                             painter.cells(fullScreen);
                             // Sprites at half cells over the screen.
                             painter.cells([] {
                               display().drawText(zp::Vector(10.5f, 5.5f), "(@@)", zp::ALIGN_LEFT, zp::WHITE);
                               display().drawText(zp::Vector(40.5f, 12), "/\\/\\", zp::ALIGN_LEFT, zp::RED);
                             });
                           }});
  }
  std::vector<int> tiles[2];
  expectSequenceBothWays("a still screen", frames, std::vector<bool>(frames.size(), false), tiles);
  for (const std::vector<int>& way : tiles) {
    ASSERT_EQ(way.size(), frames.size());
    // The first frame follows the reference's, which drew into the window.
    EXPECT_EQ(way[0], canvas().getTileCount());
    for (size_t i = 1; i < way.size(); i++) EXPECT_EQ(way[i], 0) << "frame " << i;
  }
}

// A cell changes its character, its colour, turns blank, goes, comes back,
// is drawn over by another, each time at another place: only the tiles around
// it are drawn again.
TEST_F(DisplayFramesWindowTest, OneChangedCellIsDrawnAgainWithTheTilesAroundItOnly) {
  struct Change {
    float x, y;
    char ch;
    zp::Color color;
    bool drawn;
    bool covered;  // another character drawn over it, in the same cell
    bool shows;    // whether the window shows the change
  };
  const Change changes[] = {
      {10, 5, '!', zp::RED, true, false, false},   {10, 5, '?', zp::RED, true, false, true},
      {10, 5, '?', zp::BLUE, true, false, true},   {10, 5, ' ', zp::BLUE, true, false, true},
      {10, 5, ' ', zp::BLUE, false, false, false},  // a blank or nothing: the background either way
      {10, 5, 'W', zp::GREEN, true, false, true},  {0, 0, 'M', zp::WHITE, true, false, true},
      {79, 23, 'g', zp::CYAN, true, false, true},  {79, 23, 'g', zp::CYAN, true, true, true},
      {40, 12, 'j', zp::YELLOW, true, true, true}, {40, 12.5f, 'j', zp::YELLOW, true, false, true},
  };
  std::vector<Frame> frames;
  std::vector<bool> changed;
  for (const Change& change : changes) {
    frames.push_back(Frame{defaultSetup, [change](Painter& painter) {
                             painter.cells([&] {
                               scatteredText();
                               if (change.drawn)
                                 display().drawCharacter(zp::Vector(change.x, change.y), change.ch, change.color);
                               if (change.covered)
                                 display().drawCharacter(zp::Vector(change.x, change.y), '#', zp::MAGENTA);
                             });
                           }});
    changed.push_back(change.shows);
  }
  std::vector<int> tiles[2];
  expectSequenceBothWays("one cell changing", frames, changed, tiles);
  for (const std::vector<int>& way : tiles) {
    for (size_t i = 1; i < way.size(); i++) {
      // A cell and its glyph reach into a few tiles around it, two cells
      // changing at most eight.
      EXPECT_GT(way[i], 0) << "frame " << i;
      EXPECT_LE(way[i], 8) << "frame " << i;
    }
  }
}

TEST_F(DisplayFramesWindowTest, ASpriteMovingByHalfCellsOverOthersLeavesNothingBehind) {
  std::vector<Frame> frames;
  for (int step = 0; step < 10; step++) {
    frames.push_back(Frame{defaultSetup, [step](Painter& painter) {
                             painter.cells(fullScreen);
                             painter.cells([step] {
                               const float x = 20.0f + 0.5f * static_cast<float>(step);
                               const float y = 6.0f + 0.5f * static_cast<float>(step / 2);
                               display().drawText(zp::Vector(x, y), "/-\\", zp::ALIGN_LEFT, zp::WHITE);
                               display().drawText(zp::Vector(x, y + 1), "|@|", zp::ALIGN_LEFT, zp::WHITE);
                               display().drawText(zp::Vector(x, y + 2), "\\_/", zp::ALIGN_LEFT, zp::WHITE);
                             });
                           }});
  }
  std::vector<int> tiles[2];
  expectSequenceBothWays("a sprite moving", frames, std::vector<bool>(frames.size(), true), tiles);
  for (const std::vector<int>& way : tiles)
    for (size_t i = 1; i < way.size(); i++) {
      EXPECT_GT(way[i], 0) << "frame " << i;
      EXPECT_LT(way[i], canvas().getTileCount() / 4) << "frame " << i;
    }
}

// A shape draws straight into the window, between characters; the frames after
// it are right again, and so is the window where it was.
TEST_F(DisplayFramesWindowTest, AShapeAppearingAndGoingLeavesNothingBehind) {
  auto p_circle = std::make_shared<zp::Shape>();
  p_circle->setType(zp::SHAPE_CIRCLE);
  p_circle->setColor(zp::RED);
  auto p_square = std::make_shared<zp::Shape>();
  p_square->setType(zp::SHAPE_SQUARE);
  p_square->setColor(zp::GREEN);
  p_square->setSize(10);
  const auto text = [](Painter& painter) { painter.cells(scatteredText); };
  const auto on_top = [] { display().drawText(zp::Vector(28, 10), "ON TOP", zp::ALIGN_LEFT, zp::YELLOW); };
  const std::vector<Frame> frames = {
      {defaultSetup, text},
      {defaultSetup,
       [=](Painter& painter) {
         painter.cells(scatteredText);
         painter.shape(*p_circle, zp::Vector(30, 10));
         painter.cells(on_top);
       }},
      {defaultSetup,
       [=](Painter& painter) {
         painter.cells(scatteredText);
         painter.shape(*p_circle, zp::Vector(50, 4));
         painter.shape(*p_square, zp::Vector(10, 20));
       }},
      {defaultSetup, text},
      {defaultSetup, text},
      {defaultSetup,
       [=](Painter& painter) {
         painter.shape(*p_circle, zp::Vector(5, 3));
         painter.cells(scatteredText);
       }},
      {defaultSetup, text},
  };
  std::vector<int> tiles[2];
  expectSequenceBothWays("a shape appearing and going", frames, {false, true, true, true, false, true, true}, tiles);
  // The frame after a shape, once kept in the window, is drawn whole; the
  // one after that, nothing.
  EXPECT_EQ(tiles[0][4], 0);
  EXPECT_EQ(tiles[1][4], 0);
}

// A game draws a square of its own straight into the window from its draw(),
// the way SFML users draw what the engine does not, and moves it each step
// while the engine's text stays: each frame shows one square, where it is now.
TEST_F(DisplayFramesWindowTest, AGamesOwnDrawingMovingOverStillTextLeavesNoTrail) {
  constexpr int STEPS = 30;
  constexpr float SIDE = 30.0f;
  std::vector<Frame> frames;
  for (int step = 0; step < STEPS; step++) {
    frames.push_back(Frame{defaultSetup, [step](Painter& painter) {
                             painter.cells([] {
                               display().drawText(zp::Vector(2, 2), "a still line of text, and another",
                                                  zp::ALIGN_LEFT, zp::WHITE);
                             });
                             sf::RectangleShape square(sf::Vector2f(SIDE, SIDE));
                             square.setFillColor(sf::Color::Red);
                             square.setPosition(20.0f + SIDE * static_cast<float>(step), 400.0f);
                             display().getWindow()->draw(square);
                           }});
  }
  for (const bool keep_window : {true, false}) {
    std::vector<int> tiles;
    expectSequence("a game's own square moving", frames, std::vector<bool>(frames.size(), true), keep_window, tiles);
    sf::RenderWindow& window = *display().peekWindow();
    const sf::Image last = zp_test::shownPixels(p_x, window.getSystemHandle(), 1024, 768);
    EXPECT_EQ(zp_test::countPixels(last, sf::IntRect(0, 0, 1024, 768), sf::Color::Red),
              static_cast<int>(SIDE * SIDE))
        << (keep_window ? "kept in the window" : "kept off-screen");
  }
  // A pass that draws only cells again keeps the frame: nothing is drawn.
  const auto text_only = [](Painter& painter) {
    painter.cells([] { display().drawText(zp::Vector(2, 2), "only text", zp::ALIGN_LEFT, zp::WHITE); });
  };
  std::vector<int> tiles;
  expectSequence("cells only after a game's own drawing", {{defaultSetup, frames[0].draw}, {defaultSetup, text_only},
                                                          {defaultSetup, text_only}},
                 {false, true, false}, true, tiles);
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(tiles[2], 0);
}

// The world's view moving moves every character; the window's own view drawing
// into part of it changes where everything lands.
TEST_F(DisplayFramesWindowTest, TheViewMovingIsShownRight) {
  const auto view_at = [](float x, float y) {
    return [x, y] {
      zp::WorldManager::getInstance().setView(zp::Box(zp::Vector(x, y), 80, 24));
      sf::RenderWindow& window = *display().peekWindow();
      window.setView(window.getDefaultView());
    };
  };
  const auto left_half = [] {
    zp::WorldManager::getInstance().setView(zp::Box(zp::Vector(0, 0), 80, 24));
    sf::View view(sf::FloatRect(0.0f, 0.0f, 1024.0f, 768.0f));
    view.setViewport(sf::FloatRect(0.0f, 0.0f, 0.5f, 1.0f));
    display().peekWindow()->setView(view);
  };
  // A map of repeating rows (moved by a whole period most cells are the
  // same) and someone walking on it.
  const auto world_with = [](float walker_x) {
    return [walker_x](Painter& painter) {
      painter.cells([walker_x] {
        for (int y = -4; y < 30; y++)
          display().drawText(zp::Vector(-4, static_cast<float>(y)),
                             std::string(y % 2 == 0 ? "#..#..#..#" : ".#..#..#..") +
                                 "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"
                                 "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
                             zp::ALIGN_LEFT, INKS[(y + 8) % 7]);
        display().drawText(zp::Vector(walker_x, 10), "@", zp::ALIGN_LEFT, zp::WHITE);
      });
    };
  };
  const auto world = world_with(30);
  const std::vector<Frame> frames = {
      {view_at(0, 0), world},         {view_at(1, 0), world},    {view_at(3, 0), world},
      {view_at(3, 2), world},         {view_at(3.5f, 2), world}, {left_half, world},
      {left_half, world_with(31.5f)}, {view_at(0, 0), world},    {view_at(0, 0.5f), world},
  };
  std::vector<int> tiles[2];
  expectSequenceBothWays("the view moving", frames, std::vector<bool>(frames.size(), true), tiles);
  for (const std::vector<int>& way : tiles) {
    // The window's view changing draws all of the frame; within the part of
    // the window it draws into, someone walking draws a few tiles.
    EXPECT_EQ(way[5], canvas().getTileCount());
    EXPECT_GT(way[6], 0);
    EXPECT_LT(way[6], 10);
    EXPECT_EQ(way[7], canvas().getTileCount());
  }
}

TEST_F(DisplayFramesWindowTest, AResizeAndBackIsShownRight) {
  const auto sized = [](unsigned width, unsigned height) {
    return [width, height] {
      defaultSetup();
      sf::RenderWindow& window = *display().peekWindow();
      if (window.getSize() == sf::Vector2u(width, height)) return;
      window.setSize(sf::Vector2u(width, height));
      // Until the X server has the new size, the driver draws at the old one.
      sf::Event event;
      for (int tries = 0; tries < 200; tries++) {
        bool resized = false;
        while (window.pollEvent(event)) resized = resized || event.type == sf::Event::Resized;
        if (resized) break;
        sf::sleep(sf::milliseconds(10));
      }
    };
  };
  const auto screen = [](Painter& painter) {
    painter.cells(scatteredText);
    painter.cells([] { display().drawText(zp::Vector(70, 20), "corner", zp::ALIGN_LEFT, zp::GREEN); });
  };
  const std::vector<Frame> frames = {
      {sized(1024, 768), screen}, {sized(800, 600), screen},  {sized(800, 600), screen},
      {sized(1024, 768), screen}, {sized(1024, 768), screen},
  };
  std::vector<int> tiles[2];
  expectSequenceBothWays("a resize and back", frames, {false, true, false, true, false}, tiles);
  for (const std::vector<int>& way : tiles) {
    EXPECT_EQ(way[2], 0);
    EXPECT_EQ(way[4], 0);
  }
}

TEST_F(DisplayFramesWindowTest, CharactersPastTheEdgesAreShownRight) {
  std::vector<Frame> frames;
  // Six steps: after them little of each would be left to see.
  for (int step = 0; step < 6; step++) {
    frames.push_back(Frame{defaultSetup, [step](Painter& painter) {
                             painter.cells(scatteredText);
                             painter.cells([step] {
                               const float s = static_cast<float>(step);
                               display().drawText(zp::Vector(74 + s, 3), "RIGHT>", zp::ALIGN_LEFT, zp::RED);
                               display().drawText(zp::Vector(-s, 7), "<LEFT", zp::ALIGN_LEFT, zp::GREEN);
                               display().drawText(zp::Vector(30, -0.5f * s), "TOP", zp::ALIGN_LEFT, zp::CYAN);
                               display().drawText(zp::Vector(50, 22.5f + 0.5f * s), "bottom", zp::ALIGN_LEFT,
                                                  zp::YELLOW);
                               display().drawText(zp::Vector(1e6f * s, -1e6f), "far", zp::ALIGN_LEFT, zp::WHITE);
                             });
                           }});
  }
  std::vector<int> tiles[2];
  expectSequenceBothWays("characters past the edges", frames, std::vector<bool>(frames.size(), true), tiles);
}

// A new look (here a blue background, as a restart with another colour would
// give) draws the whole frame; the same cells after it, nothing.
TEST_F(DisplayFramesWindowTest, ANewLookIsShownRight) {
  const auto look = [this](sf::Color background) {
    return [this, background] {
      defaultSetup();
      const sf::Text& text = reference.getText();
      reference.setLook(*text.getFont(), text.getCharacterSize(), text.getStyle(), reference.getRectangle().getSize(),
                        background);
      batch().setLook(reference.getText(), reference.getRectangle());
    };
  };
  const auto screen = [](Painter& painter) { painter.cells(scatteredText); };
  // Every setLook is a new look, even when it is the same again.
  const std::vector<Frame> frames = {
      {look(sf::Color::Black), screen}, {look(sf::Color::Blue), screen}, {defaultSetup, screen},
      {look(sf::Color::Black), screen}, {defaultSetup, screen},
  };
  std::vector<int> tiles[2];
  expectSequenceBothWays("a new look", frames, {false, true, false, true, false}, tiles);
  for (const std::vector<int>& way : tiles) {
    EXPECT_EQ(way[1], canvas().getTileCount());
    EXPECT_EQ(way[3], canvas().getTileCount());
  }
}

// A screen of Unicode cells in 24-bit inks on backgrounds of their own; the
// glyphs stay where they are and the colours move along with the frame.
zp::Rgba ramp(int x, int y, int frame, int phase) {
  const auto wave = [](int t) { return static_cast<unsigned char>(t % 512 < 256 ? t % 512 : 511 - t % 512); };
  return zp::Rgba(wave(x * 6 + frame * 37 + phase), wave(y * 11 + frame * 23 + phase * 2),
                  wave((x + y) * 4 + frame * 51), 255);
}

void unicodeScreen(int frame) {
  const std::u32string cells = U"─│┌┐└┘├┤┬┴┼═║╔╗╚╝█▀▄▌▐░▒▓ΑβΓδΩЖщЯжÄéñ";
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 80; x++)
      display().drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)),
                              cells[static_cast<size_t>(x * 7 + y * 3) % cells.size()], ramp(x, y, frame, 0),
                              ramp(x, y, frame, 300));
}

// Over the screen: sprites at half cells reaching into their neighbours, a
// cell drawn over another at the same place, ink that lets the cell show
// through.
void overTheScreen(int frame) {
  const float shift = 0.5f * static_cast<float>(frame % 2);
  display().drawText(zp::Vector(10.5f + shift, 4.5f), "█▓W@▒", zp::ALIGN_LEFT, zp::Rgba(250, 250, 250, 255),
                     zp::Rgba(20, 20, 120, 255));
  display().drawText(zp::Vector(30, 10), "╬═╬", zp::ALIGN_LEFT, zp::Rgba(255, 40, 40, 255));
  display().drawText(zp::Vector(30, 10), "ЖЖЖ", zp::ALIGN_LEFT, zp::Rgba(40, 255, 40, 128));
  display().drawCharacter(zp::Vector(60, 20), U'Ω', zp::Rgba(255, 255, 0, 90), zp::Rgba(0, 90, 0, 200));
}

// Every cell changes colour every frame: from the third on (each glyph then
// seen twice at its place), each frame is composed in memory from the glyphs
// the display read back where they stand.
TEST_F(DisplayFramesWindowTest, AColouredUnicodeScreenIsComposedInMemoryAsPerCell) {
  std::vector<Frame> frames;
  for (int frame = 0; frame < 6; frame++) {
    frames.push_back(Frame{defaultSetup, [frame](Painter& painter) {
                             painter.cells([frame] {
                               unicodeScreen(frame);
                               overTheScreen(frame);
                             });
                           }});
  }
  std::vector<int> tiles[2];
  expectSequenceBothWays("a coloured Unicode screen", frames, std::vector<bool>(frames.size(), true), tiles);
  for (int way = 0; way < 2; way++) {
    ASSERT_EQ(painted_both_ways[way].size(), frames.size());
    for (size_t i = 2; i < frames.size(); i++) {
      EXPECT_EQ(tiles[way][i], canvas().getTileCount()) << "way " << way << ", frame " << i;
      EXPECT_EQ(painted_both_ways[way][i], canvas().getTileCount()) << "way " << way << ", frame " << i;
    }
  }
}

// Once a screen has been composed in memory, the tiles around a changed cell
// are too, where each glyph there has been seen at its place; a glyph new at
// its place leaves its tiles to the batch.
TEST_F(DisplayFramesWindowTest, PartOfAComposedScreenIsComposedAgainFromTheGlyphsKept) {
  struct Change {
    int colours;     // the frame of the screen's colours
    char32_t at_10;  // drawn over cell (10, 5); 0 for nothing
  };
  const Change changes[] = {
      {0, 0}, {1, 0},      // the second frame changes every cell: composed
      {1, U'█'},           // a glyph seen at that place: composed
      {1, U'Ж'},           // one never drawn there: the batch
      {1, U'█'}, {1, 0},   // back to what was seen
  };
  std::vector<Frame> frames;
  for (const Change& change : changes) {
    frames.push_back(Frame{defaultSetup, [change](Painter& painter) {
                             painter.cells([change] {
                               unicodeScreen(change.colours);
                               if (change.at_10 != 0)
                                 display().drawCharacter(zp::Vector(10, 5), change.at_10, zp::Rgba(255, 255, 255, 255),
                                                         zp::Rgba(200, 0, 0, 255));
                             });
                           }});
  }
  // The white block is kept at its place before the sequence: seen there
  // twice, the second time in a frame drawn whole.
  for (int colours : {1, 2}) {
    unicodeScreen(colours);
    display().drawCharacter(zp::Vector(10, 5), U'█', zp::Rgba(255, 255, 255, 255), zp::Rgba(200, 0, 0, 255));
    display().presentFrame();
  }
  std::vector<int> tiles[2];
  expectSequenceBothWays("part of a composed screen", frames, {true, true, true, true, true, true}, tiles);
  for (int way = 0; way < 2; way++) {
    const std::vector<int>& painted = painted_both_ways[way];
    ASSERT_EQ(painted.size(), frames.size());
    EXPECT_EQ(painted[1], canvas().getTileCount()) << "way " << way;
    for (size_t i : {2u, 4u, 5u}) {
      EXPECT_GT(tiles[way][i], 0) << "way " << way << ", frame " << i;
      EXPECT_LT(tiles[way][i], 10) << "way " << way << ", frame " << i;
      EXPECT_EQ(painted[i], tiles[way][i]) << "way " << way << ", frame " << i;
    }
    EXPECT_GT(tiles[way][3], 0) << "way " << way;
    EXPECT_EQ(painted[3], 0) << "way " << way;
  }
}

// Unifont's wide characters span two cells, over backgrounds that change
// colour every frame; one at the right edge shows as its background only.
TEST_F(DisplayFramesWindowTest, WideCharactersAreComposedInMemoryAsPerCell) {
  ASSERT_EQ(restartDisplay("font_file:/usr/share/fonts/opentype/unifont/unifont.otf,"), 0);
  ASSERT_TRUE(reference.load());
  std::vector<Frame> frames;
  for (int frame = 0; frame < 4; frame++) {
    frames.push_back(Frame{defaultSetup, [frame](Painter& painter) {
                             painter.cells([frame] {
                               // Rows past the right edge: every tile changes.
                               for (int y = 0; y < 24; y++)
                                 for (int x = 0; x < 90; x += 18)
                                   display().drawText(zp::Vector(static_cast<float>(x), static_cast<float>(y)),
                                                      y % 2 == 0 ? "中文字漢字の表示ab" : "╔═╗║x║╚═╝╔═╗║x║╚═╝",
                                                      zp::ALIGN_LEFT, ramp(x, y, frame, 0), ramp(x, y, frame, 300));
                               display().drawCharacter(zp::Vector(79, 3), U'中', ramp(5, 5, frame, 0),
                                                       ramp(3, 3, frame, 300));
                             });
                           }});
  }
  std::vector<int> tiles[2];
  expectSequenceBothWays("wide characters", frames, std::vector<bool>(frames.size(), true), tiles);
  for (int way = 0; way < 2; way++)
    for (size_t i = 2; i < frames.size(); i++)
      EXPECT_EQ(painted_both_ways[way][i], canvas().getTileCount()) << "way " << way << ", frame " << i;
}

// Whether showing a frame leaves the back buffer as it was is found out by
// trying: it must agree with a frame shown and read back here.
TEST_F(DisplayFramesWindowTest, TheProbeFindsWhetherShowingAFrameKeepsTheBackBuffer) {
  sf::RenderWindow& window = *display().peekWindow();
  const bool kept = canvas().probe(window, sf::Color::Black);
  EXPECT_EQ(canvas().getKeepWindow(), kept);
  window.clear(sf::Color(10, 20, 30));
  window.display();
  sf::Texture back_buffer;
  ASSERT_TRUE(back_buffer.create(1024, 768));
  back_buffer.update(window);
  const sf::Image image = back_buffer.copyToImage();
  EXPECT_EQ(image.getPixel(512, 384) == sf::Color(10, 20, 30), kept);
}

}  // namespace

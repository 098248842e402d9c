// The display's batched drawing against the same cells drawn one rectangle and
// one text at a time: every frame must come out identical to the pixel, in a
// render texture and as the window shows it, also when memory runs out. And a
// warm pass asks for no memory for its cells.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <zephel/core/GameManager.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventStep.h>
#include "graphics/CellBatch.h"
#include <zephel/graphics/DisplayManager.h>
#include <zephel/graphics/Shape.h>
#include <zephel/input/InputManager.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/Box.h>
#include <zephel/world/WorldManager.h>
#include "GameStart.h"
#include "PerCellDisplay.h"
#include "WindowFixture.h"
#include "XInput.h"
#include "assets.h"

// Xlib's macros would clash with the names above, so it comes last.
#include <X11/Xlib.h>
#undef None
#undef Bool

// Counts the allocations made through operator new while counting is on, so
// that a test can see a pass of drawing allocate nothing, and refuses those of
// refuse_from bytes or more, so that a test can see the display run out of
// memory. Replacing the global operators holds for the whole executable, so
// these tests have one of their own; until a test turns them on they only
// allocate.
namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
std::atomic<std::size_t> refuse_from{SIZE_MAX};

void* allocate(std::size_t size) {
  if (counting) allocations++;
  if (size >= refuse_from) throw std::bad_alloc();
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using Cells = std::vector<zp::CellBatch::Cell>;

struct Difference {
  int count = 0;    // pixels that differ
  int largest = 0;  // the largest difference in one channel
  int first_x = -1;
  int first_y = -1;
};

Difference compare(const sf::Image& batched, const sf::Image& reference) {
  Difference d;
  const sf::Vector2u size = batched.getSize();
  for (unsigned y = 0; y < size.y; y++) {
    for (unsigned x = 0; x < size.x; x++) {
      const sf::Color a = batched.getPixel(x, y);
      const sf::Color b = reference.getPixel(x, y);
      if (a == b) continue;
      if (d.count++ == 0) {
        d.first_x = static_cast<int>(x);
        d.first_y = static_cast<int>(y);
      }
      for (int c : {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}) d.largest = std::max(d.largest, std::abs(c));
    }
  }
  return d;
}

// The pixels that are not black: a read of the window that failed gives none.
int inked(const sf::Image& image) {
  const sf::Vector2u size = image.getSize();
  return static_cast<int>(size.x * size.y) -
         zp_test::countPixels(image, sf::IntRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y)),
                              sf::Color::Black);
}

std::string describe(const Difference& d) {
  if (d.count == 0) return "";
  std::ostringstream out;
  out << d.count << " pixels differ, by up to " << d.largest << " in a channel; the first at (" << d.first_x << ", "
      << d.first_y << ")";
  return out.str();
}

class DisplayBatchWindowTest : public zp_test::WindowFixture {
 protected:
  void SetUp() override {
    // Some tests read what the X server shows, which on a shared server
    // another test's window may cover.
    ASSERT_EQ(zp_test::startPrivateXServer(), "");
    WindowFixture::SetUp();
    ASSERT_NE(display().getCellBatch(), nullptr);
    ASSERT_TRUE(reference.load());
    const sf::Vector2u size = display().peekWindow()->getSize();
    p_batched_target = std::make_unique<sf::RenderTexture>();
    p_reference_target = std::make_unique<sf::RenderTexture>();
    ASSERT_TRUE(batched_target().create(size.x, size.y));
    ASSERT_TRUE(reference_target().create(size.x, size.y));
  }

  static zp::DisplayManager& display() { return zp::DisplayManager::getInstance(); }
  // The characters the display has collected, drawn here into targets of the test's own.
  static zp::CellBatch& batch() { return *display().getCellBatch(); }

  // Runs the drawing through the display, then draws its batch into one render
  // texture and the same cells one by one into the other; what each shows.
  void render(const std::function<void()>& draw, sf::Image& batched, sf::Image& per_cell) {
    batch().clear();
    draw();
    const Cells cells = batch().getCells();
    batched_target().clear(reference.background());
    batch().flush(batched_target(), true);
    EXPECT_TRUE(batch().getCells().empty());
    batched_target().display();
    batched = batched_target().getTexture().copyToImage();

    reference_target().clear(reference.background());
    reference.drawCells(reference_target(), cells);
    reference_target().display();
    per_cell = reference_target().getTexture().copyToImage();
  }

  void expectIdentical(const std::function<void()>& draw, const std::string& what) {
    sf::Image batched;
    sf::Image per_cell;
    render(draw, batched, per_cell);
    ASSERT_EQ(batched.getSize(), per_cell.getSize());
    // A frame of nothing but background would compare equal whatever the batch did.
    const sf::IntRect whole(0, 0, 1024, 768);
    ASSERT_LT(zp_test::countPixels(per_cell, whole, reference.background()), whole.width * whole.height) << what;
    EXPECT_EQ(describe(compare(batched, per_cell)), "") << what;
  }

  zp_test::PerCellDisplay reference;
  // Made in SetUp: a graphics resource made earlier would tie the process to
  // the shared X server before the private one is up.
  std::unique_ptr<sf::RenderTexture> p_batched_target;
  std::unique_ptr<sf::RenderTexture> p_reference_target;
  sf::RenderTexture& batched_target() { return *p_batched_target; }
  sf::RenderTexture& reference_target() { return *p_reference_target; }
};

const zp::Color ALL_COLORS[] = {zp::BLACK, zp::RED, zp::GREEN, zp::YELLOW, zp::BLUE, zp::MAGENTA, zp::CYAN, zp::WHITE};

// Every printable character, a space among them, in every colour and in a
// colour of the caller's own, on two backgrounds.
TEST_F(DisplayBatchWindowTest, EveryCharacterInEveryColourIsDrawnAsPerCell) {
  const auto every_character = [] {
    int row = 0;
    for (int color = 0; color <= 8; color++) {
      for (int i = 0; i < 95; i++) {
        const zp::Vector at(static_cast<float>(i % 80), static_cast<float>(row + i / 80));
        const char ch = static_cast<char>(' ' + i);
        if (color < 8) {
          display().drawCharacter(at, ch, ALL_COLORS[color]);
        } else {
          display().drawCharacter(at, ch, 10, 200, 30);
        }
      }
      row += 2;
    }
  };
  expectIdentical(every_character, "black background");
  ASSERT_EQ(restartDisplay("window_background_color:blue,"), 0);
  ASSERT_TRUE(reference.load());
  // The window's context went with the old window; so do these.
  ASSERT_TRUE(batched_target().create(1024, 768));
  ASSERT_TRUE(reference_target().create(1024, 768));
  ASSERT_EQ(reference.background(), sf::Color::Blue);
  expectIdentical(every_character, "blue background");
}

TEST_F(DisplayBatchWindowTest, AwkwardPlacesAndCharactersAreDrawnAsPerCell) {
  struct Case {
    const char* what;
    std::function<void()> draw;
  };
  const Case cases[] = {
      {"text past every edge of the window",
       [] {
         display().drawText(zp::Vector(70, 5), "runs off the right-hand edge of the window", zp::ALIGN_LEFT,
                            zp::YELLOW);
         display().drawText(zp::Vector(3, 8), "starts left of the window", zp::ALIGN_RIGHT, zp::CYAN);
         display().drawText(zp::Vector(40, 23.5f), "half below the bottom", zp::ALIGN_CENTER, zp::WHITE);
         display().drawText(zp::Vector(40, -0.5f), "half above the top", zp::ALIGN_CENTER, zp::GREEN);
         display().drawText(zp::Vector(20, 40), "far below", zp::ALIGN_LEFT, zp::RED);
       }},
      {"cells drawn twice in a frame",
       [] {
         display().drawCharacter(zp::Vector(10, 10), 'W', zp::RED);
         display().drawCharacter(zp::Vector(10, 10), 'i', zp::GREEN);
         display().drawCharacter(zp::Vector(11, 10), '@', zp::BLUE);
         display().drawCharacter(zp::Vector(11, 10), ' ', zp::BLUE);
         display().drawText(zp::Vector(20, 12), "#####", zp::ALIGN_LEFT, zp::MAGENTA);
         display().drawText(zp::Vector(20, 12), "over", zp::ALIGN_LEFT, zp::WHITE);
         // Overlapping half a cell: each glyph reaches into its neighbours.
         display().drawText(zp::Vector(20.5f, 12), "MMMM", zp::ALIGN_LEFT, zp::YELLOW);
       }},
      {"half-cell positions of sprites of even width",
       [] {
         for (int i = 0; i < 12; i++) {
           const float x = 3.5f + 6.0f * static_cast<float>(i);
           display().drawText(zp::Vector(x, 3), "/\\", zp::ALIGN_LEFT, ALL_COLORS[1 + i % 7]);
           display().drawText(zp::Vector(x, 4.5f), "()", zp::ALIGN_LEFT, ALL_COLORS[1 + (i + 3) % 7]);
           display().drawText(zp::Vector(x - 0.5f, 6.5f), "[]{}", zp::ALIGN_LEFT, zp::WHITE);
         }
       }},
      {"characters outside printable ASCII",
       [] {
         const char odd[] = {'\t', '\n', '\r', '\x01', '\x1b', '\x7f', '\x80', '\xe9', '\xff'};
         float x = 2;
         for (char ch : odd) {
           display().drawCharacter(zp::Vector(x, 2), ch, zp::WHITE);
           display().drawCharacter(zp::Vector(x + 1, 2), 'x', zp::RED);
           x += 3;
         }
       }},
      {"a view that is not at the origin",
       [] {
         zp::WorldManager::getInstance().setView(zp::Box(zp::Vector(7.5f, 2), 80, 24));
         display().drawText(zp::Vector(20, 5), "the view moved", zp::ALIGN_LEFT, zp::GREEN);
         zp::WorldManager::getInstance().setView(zp::Box(zp::Vector(0, 0), 80, 24));
       }},
  };
  // The font has no glyph for the control characters among them: they are
  // drawn as its U+FFFD.
  reference.setGlyphOf([](char32_t ch) {
    const bool control = (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') || (ch >= 0x7f && ch < 0xa0);
    return control ? U'\uFFFD' : ch;
  });
  for (const Case& c : cases) expectIdentical(c.draw, c.what);
}

// A shape draws straight into the window between characters: those drawn before
// it lie under it, those drawn after it on top, as when every cell was drawn
// at once.
TEST_F(DisplayBatchWindowTest, AShapeBetweenCharactersKeepsTheOrderOfDrawing) {
  zp::Shape shape;
  shape.setType(zp::SHAPE_CIRCLE);
  shape.setColor(zp::RED);
  const auto before = [] { display().drawText(zp::Vector(8, 5), "underneath", zp::ALIGN_LEFT, zp::WHITE); };
  const auto after = [] { display().drawText(zp::Vector(10, 5), "ON TOP", zp::ALIGN_LEFT, zp::GREEN); };

  clearWindow(sf::Color::Black);
  before();
  const Cells cells_before = batch().getCells();
  shape.draw(zp::Vector(12, 5));
  EXPECT_TRUE(batch().getCells().empty());
  after();
  const Cells cells_after = batch().getCells();
  const sf::Image batched = capture();

  clearWindow(sf::Color::Black);
  sf::RenderWindow& window = *display().peekWindow();
  reference.drawCells(window, cells_before);
  shape.draw(zp::Vector(12, 5));
  reference.drawCells(window, cells_after);
  const sf::Image per_cell = capture();

  EXPECT_EQ(describe(compare(batched, per_cell)), "");
  // The shape shows, and so do the letters on top of it.
  EXPECT_GT(zp_test::countPixels(batched, sf::IntRect(0, 0, 1024, 768), sf::Color::Red), 100);
  EXPECT_GT(zp_test::countPixels(batched, sf::IntRect(0, 5 * 32, 1024, 64), sf::Color::Green), 20);
}

// What the window shows after presentFrame, read back from the X server: the
// batch drawn on the freshly cleared window (where backgrounds go only over
// earlier ink) must show what the same cells drawn one by one show, also when
// a shape drawn in the middle of the frame leaves the window no longer clear.
TEST_F(DisplayBatchWindowTest, FramesShownByTheWindowAreThoseOfPerCellDrawing) {
  Display* p_x = XOpenDisplay(nullptr);
  ASSERT_NE(p_x, nullptr);
  sf::RenderWindow& window = *display().peekWindow();
  const unsigned long handle = window.getSystemHandle();
  // Presents what draw() drew and reads what the window shows. Asking the
  // window where it is takes a round trip on the connection that presented
  // the frame, so the X server has put the whole frame up before it answers.
  const auto shown = [&](const std::function<void()>& draw) {
    draw();
    display().presentFrame();
    window.getPosition();
    return zp_test::shownPixels(p_x, handle, 1024, 768);
  };

  const auto full_screen = [] {
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 80; x++)
        display().drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)),
                                static_cast<char>(' ' + (x * 7 + y) % 95), ALL_COLORS[(x + y) % 8]);
  };
  const auto sprites = [] {
    // Drawn bottom row first, overlapping, at half cells and past the edges.
    for (int i = 11; i >= 0; i--) {
      const float x = -1.5f + 7.0f * static_cast<float>(i);
      display().drawText(zp::Vector(x, 20.5f - static_cast<float>(i)), "W|_g@M", zp::ALIGN_LEFT, ALL_COLORS[1 + i % 7]);
      display().drawText(zp::Vector(x + 1, 21 - static_cast<float>(i)), "jQ~", zp::ALIGN_LEFT, zp::WHITE);
    }
    display().drawText(zp::Vector(75, 23.5f), "edge", zp::ALIGN_LEFT, zp::YELLOW);
  };
  zp::Shape shape;
  shape.setType(zp::SHAPE_SQUARE);
  shape.setColor(zp::RED);
  shape.setSize(6);
  struct Frame {
    const char* what;
    std::function<void()> batched;
    std::function<void()> per_cell;
  };
  Cells cells;
  // The reference is drawn straight into the window, after flush() as every
  // such drawing is.
  const auto collect = [&](const std::function<void()>& draw) {
    batch().clear();
    draw();
    cells = batch().getCells();
    batch().clear();
    display().flush();
  };
  const Frame frames[] = {
      {"a full screen", full_screen,
       [&] {
         collect(full_screen);
         reference.drawCells(window, cells);
       }},
      {"overlapping sprites", sprites,
       [&] {
         collect(sprites);
         reference.drawCells(window, cells);
       }},
      {"a shape between characters",
       [&] {
         full_screen();
         shape.draw(zp::Vector(30, 10));
         sprites();
       },
       [&] {
         collect(full_screen);
         reference.drawCells(window, cells);
         shape.draw(zp::Vector(30, 10));
         collect(sprites);
         reference.drawCells(window, cells);
       }},
  };
  // Two reads that failed, or two that caught the same earlier frame, would
  // compare equal as well: each read must hold ink and differ from the frame
  // shown before it.
  sf::Image before = shown([] {});
  ASSERT_EQ(inked(before), 0);
  for (const Frame& frame : frames) {
    const sf::Image batched = shown(frame.batched);
    const sf::Image per_cell = shown(frame.per_cell);
    EXPECT_GT(inked(batched), 5000) << frame.what;
    EXPECT_GT(compare(batched, before).count, 5000) << frame.what;
    EXPECT_EQ(describe(compare(batched, per_cell)), "") << frame.what;
    before = per_cell;
  }
  EXPECT_GT(zp_test::countPixels(shown(frames[2].batched), sf::IntRect(0, 0, 1024, 768), sf::Color::Red), 100);
  XCloseDisplay(p_x);
}

// Without memory for the vertices the batch is drawn a cell at a time, and
// the pixels are the same.
TEST_F(DisplayBatchWindowTest, WithoutMemoryForTheVerticesCellsAreDrawnOneByOneAlike) {
  batch().clear();
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 80; x++)
      display().drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)),
                              static_cast<char>('!' + (x + 3 * y) % 94), ALL_COLORS[1 + (x + y) % 7]);
  const Cells cells = batch().getCells();
  batched_target().clear(reference.background());
  // The vertices of a full screen take about a megabyte; the rest far less.
  refuse_from = 256 * 1024;
  batch().flush(batched_target(), true);
  refuse_from = SIZE_MAX;
  EXPECT_EQ(countLogged("DisplayManager::flush(): Warning! Out of memory. Drawing cell by cell."), 1);
  batched_target().display();
  const sf::Image batched = batched_target().getTexture().copyToImage();
  reference_target().clear(reference.background());
  reference.drawCells(reference_target(), cells);
  reference_target().display();
  EXPECT_EQ(describe(compare(batched, reference_target().getTexture().copyToImage())), "");
}

// When the batch cannot grow, what it holds is drawn to make room, and the
// frame the window shows is still the one drawn cell by cell.
TEST_F(DisplayBatchWindowTest, ABatchThatCannotGrowIsDrawnEarlyAndTheFrameIsTheSame) {
  Display* p_x = XOpenDisplay(nullptr);
  ASSERT_NE(p_x, nullptr);
  sf::RenderWindow& window = *display().peekWindow();
  // Three screens over each other: 5,760 cells, past a batch of 2,048.
  const auto three_screens = [] {
    for (int screen = 0; screen < 3; screen++)
      for (int y = 0; y < 24; y++)
        for (int x = 0; x < 80; x++)
          display().drawCharacter(
              zp::Vector(static_cast<float>(x) + 0.5f * static_cast<float>(screen), static_cast<float>(y)),
              static_cast<char>('!' + (x * 5 + y + screen) % 94), ALL_COLORS[(x + screen) % 8]);
  };
  // The glyphs of the three screens on the font's page, and the GL driver's
  // code for drawing them, are made first: neither is the batch's memory,
  // and the driver, compiling its code as it draws, would meet the refusals.
  // The batch's cells stay as they are.
  {
    Cells glyphs;
    for (int i = 0; i < 94; i++)
      glyphs.push_back(zp::CellBatch::Cell{12.8f * static_cast<float>(i % 80), 32.0f * static_cast<float>(i / 80),
                                           static_cast<char32_t>('!' + i), sf::Color::White});
    batch().draw(window, glyphs.data(), glyphs.size(), false);
    window.clear();
  }
  // The batch has held one cell so far (the start-up's); it may grow to
  // 2,048 cells and not to the next step up, 4,096.
  refuse_from = 2048 * sizeof(zp::CellBatch::Cell) + 1024;
  three_screens();
  refuse_from = SIZE_MAX;
  EXPECT_EQ(batch().getCells().size(), 5760u % 2048u);
  EXPECT_EQ(countLogged("DisplayManager::flush(): Warning! Out of memory. Drawing cell by cell."), 2);
  EXPECT_EQ(countLogged("DisplayManager::drawCharacter(): Error! Out of memory. Character not drawn."), 0);
  display().presentFrame();
  window.getPosition();  // a round trip: the frame is up once it returns
  const sf::Image batched = zp_test::shownPixels(p_x, window.getSystemHandle(), 1024, 768);

  three_screens();
  const Cells cells = batch().getCells();
  batch().clear();
  ASSERT_EQ(cells.size(), 5760u);
  display().flush();
  reference.drawCells(window, cells);
  display().presentFrame();
  window.getPosition();
  const sf::Image per_cell = zp_test::shownPixels(p_x, window.getSystemHandle(), 1024, 768);
  // A read that failed is all black, and so would be the other.
  EXPECT_GT(inked(batched), 100000);
  EXPECT_EQ(describe(compare(batched, per_cell)), "");
  XCloseDisplay(p_x);
}

// The game's own screens, drawn by its objects from the real sprites.
TEST_F(DisplayBatchWindowTest, TheGamesStartAndPlayScreensAreDrawnAsPerCell) {
  ASSERT_EQ(zp::ResourceManager::getInstance().startUp(), 0);
  zp::WorldManager& world_manager = zp::WorldManager::getInstance();
  ASSERT_EQ(world_manager.startUp(), 0);
  world_manager.setBoundary(zp::Box(zp::Vector(0, 0), 80, 24));
  world_manager.setView(zp::Box(zp::Vector(0, 0), 80, 24));
  // The game reads its pictures relative to the working directory.
  ASSERT_EQ(chdir(zp_test::runDir().c_str()), 0);
  loadGameSprites();
  ASSERT_NE(zp::ResourceManager::getInstance().getSprite("bin"), nullptr);
  new GameStart;
  int step_count = 1;
  const auto steps = [&](int n) {
    for (int i = 0; i < n; i++) {
      zp::EventStep step(step_count++);
      zp::GameManager::getInstance().onEvent(&step);
      world_manager.update();
    }
  };
  steps(3);
  expectIdentical([&] { world_manager.draw(); }, "start screen");

  zp::EventKeyboard p_key;
  p_key.setKey(zp::Keyboard::P);
  p_key.setKeyboardAction(zp::Keyboard::KEY_PRESSED);
  zp::InputManager::getInstance().onEvent(&p_key);
  steps(40);
  expectIdentical([&] { world_manager.draw(); }, "play screen");
  // It is the play screen: the fails panel's green "0/3" among others.
  sf::Image batched;
  sf::Image per_cell;
  render([&] { world_manager.draw(); }, batched, per_cell);
  EXPECT_GT(zp_test::countPixels(batched, zp_test::cellArea(13, 1), sf::Color::Green), 10);

  world_manager.shutDown();
  zp::ResourceManager::getInstance().shutDown();
}

// Once the batch has grown to a full screen, collecting another full screen
// asks for no memory; showing it again unchanged asks for none at all, and
// drawing it anew, whole or around one changed cell, asks for no more than a
// few blocks: what is left is the graphics library's own, one context lock per
// draw call.
TEST_F(DisplayBatchWindowTest, AWarmPassAllocatesNothingForItsCells) {
  int shift = 0;
  const auto full_screen = [&shift] {
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 80; x++)
        display().drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)),
                                static_cast<char>(' ' + (x + y + shift) % 95), ALL_COLORS[(x + y) % 8]);
  };
  const auto count = [](const std::function<void()>& work) {
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations.load();
  };
  const auto present = [] { ASSERT_EQ(display().presentFrame(), 0); };
  // Every way of drawing a frame once: whole, unchanged, in part.
  for (int pass = 0; pass < 2; pass++) {
    shift = pass;
    for (int frame = 0; frame < 3; frame++) {
      full_screen();
      if (frame == 2) display().drawCharacter(zp::Vector(1, 1), 'a', zp::RED);
      present();
    }
  }
  EXPECT_EQ(count(full_screen), 0);
  EXPECT_EQ(batch().getCells().size(), 80u * 24u);
  // The screen of the last frame but its one cell: drawn in part.
  const int drawing_a_cell = count(present);
  full_screen();
  const int drawing_nothing = count(present);
  shift = 2;
  full_screen();
  const int drawing_a_screen = count(present);
  EXPECT_EQ(drawing_nothing, 0);
  EXPECT_LE(drawing_a_screen, 4);
  EXPECT_LE(drawing_a_cell, 8);

  // The counter does count: more cells than ever before grow the batch.
  EXPECT_GT(count([&] {
              full_screen();
              full_screen();
            }),
            0);
  batch().clear();
}

}  // namespace

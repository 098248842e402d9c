// The game's data files as staged in the run directory: every sprite, sound and
// the music load under the labels the game asks for, the pictures fit the play
// field's layout and the hand takes from the picture the player points at, and
// the configuration file holds every default.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Config.h>
#include <zephel/core/LogManager.h>
#include <zephel/core/ObjectList.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/core/utility.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/graphics/Frame.h>
#include <zephel/graphics/Sprite.h>
#include <zephel/input/InputManager.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/Vector.h>
#include <zephel/world/WorldManager.h>
#include "DragController.h"
#include "DragTarget.h"
#include "GameFixture.h"
#include "GameStart.h"
#include "Item.h"
#include "LogCapture.h"
#include "OrderBag.h"
#include "WindowFixture.h"

namespace {

struct Asset {
  const char* label;
  const char* file;
};

const Asset SPRITES[] = {
    {"game-start", "sprites/game-start.txt"},
    {"game-over", "sprites/game-over.txt"},
    {"cursor-default", "sprites/cursor-default.txt"},
    {"cursor-hover", "sprites/cursor-hover.txt"},
    {"bin", "sprites/bin.txt"},
    {"item-apple", "sprites/item-apple.txt"},
    {"item-bread", "sprites/item-bread.txt"},
    {"item-carrot", "sprites/item-carrot.txt"},
    {"item-cheese", "sprites/item-cheese.txt"},
    {"item-egg", "sprites/item-egg.txt"},
    {"item-fish", "sprites/item-fish.txt"},
    {"item-milk", "sprites/item-milk.txt"},
};

const Asset SOUNDS[] = {
    {"drop-bag", "sounds/drop-bag.wav"},     {"drop-empty", "sounds/drop-empty.wav"},
    {"order-fail", "sounds/order-fail.wav"}, {"order-success", "sounds/order-success.wav"},
    {"pickup", "sounds/pickup.wav"},
};

// One character cell as drawn: it covers [x, x + 1) x [y, y + 1) of the window.
struct Cell {
  float x;
  float y;
};

bool overlap(Cell a, Cell b) { return std::fabs(a.x - b.x) < 1.0f && std::fabs(a.y - b.y) < 1.0f; }

// The cells a sprite's first frame paints when drawn centred on p, as frames are drawn.
std::vector<Cell> paintedCells(const zp::Sprite& sprite, zp::Vector p) {
  std::vector<Cell> cells;
  const zp::Frame frame = sprite.getFrame(0);
  const std::string data = frame.getData();
  const float hx = (frame.getWidth() - 1) * 0.5f;
  const float hy = (frame.getHeight() - 1) * 0.5f;
  for (int y = 0; y < frame.getHeight(); y++) {
    for (int x = 0; x < frame.getWidth(); x++) {
      char c = data[y * frame.getWidth() + x];
      if (sprite.getTransparency() != 0 && c == sprite.getTransparency()) continue;
      cells.push_back({p.getX() + x - hx, p.getY() + y - hy});
    }
  }
  return cells;
}

// The character of the sprite's first frame under a cell drawn at world position
// (x, y), or 0 when the cell lies outside the frame or off its grid.
char frameCharAt(const zp::Sprite& sprite, zp::Vector p, float x, float y) {
  const zp::Frame frame = sprite.getFrame(0);
  const float col = x - p.getX() + (frame.getWidth() - 1) * 0.5f;
  const float row = y - p.getY() + (frame.getHeight() - 1) * 0.5f;
  if (col != std::floor(col) || row != std::floor(row)) return 0;
  if (col < 0 || row < 0 || col >= frame.getWidth() || row >= frame.getHeight()) return 0;
  return frame.getData()[static_cast<int>(row) * frame.getWidth() + static_cast<int>(col)];
}

// Whether a cell drawn at world position (x, y) lines up with the cells of the
// sprite's first frame drawn on p and, inside the frame, covers no line of it.
bool fitsPicture(const zp::Sprite& sprite, zp::Vector p, float x, float y) {
  const zp::Frame frame = sprite.getFrame(0);
  const float col = x - p.getX() + (frame.getWidth() - 1) * 0.5f;
  const float row = y - p.getY() + (frame.getHeight() - 1) * 0.5f;
  if (col != std::floor(col) || row != std::floor(row)) return false;
  if (col < 0 || row < 0 || col >= frame.getWidth() || row >= frame.getHeight()) return true;
  const char under = frameCharAt(sprite, p, x, y);
  return under == ' ' || under == sprite.getTransparency();
}

// The cells of a text drawn left-aligned from start, or centred on it.
std::vector<Cell> textCells(zp::Vector at, const std::string& text, bool centred) {
  std::vector<Cell> cells;
  float x = centred ? at.getX() - static_cast<float>(text.size() / 2) : at.getX();
  for (size_t i = 0; i < text.size(); i++) cells.push_back({x + i, at.getY()});
  return cells;
}

// Where a picture shows to the player: the rectangle that its visible characters
// span, each character taking the cell centred on where it is drawn. The
// cursor's middle character is drawn at the pointer, so it sits on a character
// of the picture when the pointer is within half a cell of it. Left and top
// edges belong to the area, right and bottom ones to the neighbour, so that a
// pointer on an edge two pictures share is on one of them only.
struct Area {
  float left, top, right, bottom;
  bool contains(zp::Vector m) const {
    return left <= m.getX() && m.getX() < right && top <= m.getY() && m.getY() < bottom;
  }
};

Area pictureArea(const zp::Sprite& sprite, zp::Vector p) {
  const zp::Frame frame = sprite.getFrame(0);
  const std::string data = frame.getData();
  int min_x = frame.getWidth(), max_x = -1, min_y = frame.getHeight(), max_y = -1;
  for (int y = 0; y < frame.getHeight(); y++) {
    for (int x = 0; x < frame.getWidth(); x++) {
      if (sprite.getTransparency() != 0 && data[y * frame.getWidth() + x] == sprite.getTransparency()) continue;
      min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
  }
  const float hx = (frame.getWidth() - 1) * 0.5f;
  const float hy = (frame.getHeight() - 1) * 0.5f;
  return {p.getX() + min_x - hx - 0.5f, p.getY() + min_y - hy - 0.5f, p.getX() + max_x - hx + 0.5f,
          p.getY() + max_y - hy + 0.5f};
}

// A controller whose left button the test holds.
class HandController : public DragController {
 public:
  bool button = false;

 protected:
  bool leftButtonDown() const override { return button; }
};

void moveMouse(zp::Vector position) {
  zp::EventMouse mouse;
  mouse.setMouseAction(zp::Mouse::MOVED);
  mouse.setMousePosition(position);
  zp::InputManager::getInstance().onEvent(&mouse);
}

class AssetsTest : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    ASSERT_EQ(zp::ResourceManager::getInstance().startUp(), 0);
  }
  void TearDown() override {
    zp::ResourceManager::getInstance().shutDown();
    LogCapture::TearDown();
  }

  static std::string path(const char* file) { return zp_test::runDir() + "/" + file; }

  // Loads every sprite of the game under its label; true when all loaded.
  bool loadSprites() {
    bool all = true;
    for (const Asset& a : SPRITES) {
      all = zp::ResourceManager::getInstance().loadSprite(path(a.file), a.label) == 0 && all;
    }
    return all;
  }

  static const zp::Sprite& sprite(const char* label) { return *zp::ResourceManager::getInstance().getSprite(label); }
};

TEST_F(AssetsTest, EverySpriteLoadsUnderItsLabel) {
  // Level 5 lets the loader's warnings through: a header key left to its
  // default or a line it does not know.
  zp::LogManager::getInstance().setLogLevel(5);
  for (const Asset& a : SPRITES) {
    EXPECT_EQ(zp::ResourceManager::getInstance().loadSprite(path(a.file), a.label), 0) << a.file;
  }
  for (const Asset& a : SPRITES) {
    const zp::Sprite* s = zp::ResourceManager::getInstance().getSprite(a.label);
    ASSERT_NE(s, nullptr) << a.label;
    EXPECT_EQ(s->getLabel(), a.label);
    EXPECT_GE(s->getFrameCount(), 1) << a.label;
  }
  for (const std::string& m : messages()) EXPECT_EQ(m.find("Warning!"), std::string::npos) << m;
}

TEST_F(AssetsTest, EverySoundAndTheMusicLoadUnderTheirLabels) {
  zp::ResourceManager& rm = zp::ResourceManager::getInstance();
  for (const Asset& a : SOUNDS) EXPECT_EQ(rm.loadSound(path(a.file), a.label), 0) << a.file;
  EXPECT_EQ(rm.loadMusic(path("sounds/main-music.wav"), "main-music"), 0);
  for (const Asset& a : SOUNDS) {
    ASSERT_NE(rm.getSound(a.label), nullptr) << a.label;
    EXPECT_EQ(rm.getSound(a.label)->getLabel(), a.label);
  }
  ASSERT_NE(rm.getMusic("main-music"), nullptr);
  EXPECT_EQ(rm.getMusic("main-music")->getLabel(), "main-music");
}

// The bins, the bag and the sheet share the "bin" picture and print text around
// their centres; on the 80 x 24 play field none of it may collide, spill out of
// the window or reach the HUD's rows 0 to 2, and the text must line up with the
// picture's cells without covering its lines.
TEST_F(AssetsTest, PlayFieldPicturesHoldTheirTextWithoutOverlapping) {
  ASSERT_TRUE(loadSprites());
  const zp::Sprite& bin = sprite("bin");

  struct Placed {
    const char* what;
    zp::Vector p;
    std::vector<Cell> text;      // every text the object may print
    std::vector<Cell> occupied;  // its picture's painted cells and its text
  };
  std::vector<Placed> placed;
  const struct {
    float x, y;
    const char* name;
  } bins[] = {{21.5f, 15.5f, "Apples"}, {40, 15.5f, "Bread"}, {58.5f, 15.5f, "Carrots"}, {12.5f, 20.5f, "Cheese"},
              {31, 20.5f, "Eggs"},      {49, 20.5f, "Fish"},  {67.5f, 20.5f, "Milk"}};
  for (const auto& b : bins) {
    zp::Vector p(b.x, b.y);
    placed.push_back({b.name, p, textCells(p, b.name, true), {}});
  }
  // The bag and the sheet: a title three rows up, and three rows starting five
  // columns left of the centre, as long as the longest item line.
  const char* names[] = {"Apples", "Bread", "Carrots", "Cheese", "Eggs", "Fish", "Milk"};
  const struct {
    const char* what;
    zp::Vector p;
    const char* title;
  } panels[] = {{"bag", zp::Vector(40, 7), "- BAG -"}, {"sheet", zp::Vector(13, 7), "- ORDER -"}};
  for (const auto& panel : panels) {
    std::vector<Cell> text = textCells(panel.p + zp::Vector(0, -3), panel.title, true);
    for (int i = 0; i < 3; i++) {
      for (const char* name : names) {
        std::vector<Cell> line = textCells(panel.p + zp::Vector(-5, i - 1.0f), std::string("- ") + name, false);
        text.insert(text.end(), line.begin(), line.end());
      }
      std::vector<Cell> blank = textCells(panel.p + zp::Vector(-5, i - 1.0f), "- _____", false);
      text.insert(text.end(), blank.begin(), blank.end());
    }
    placed.push_back({panel.what, panel.p, text, {}});
  }

  for (Placed& o : placed) {
    int misplaced_text = 0;
    for (const Cell& t : o.text) {
      misplaced_text += fitsPicture(bin, o.p, t.x, t.y) ? 0 : 1;
    }
    EXPECT_EQ(misplaced_text, 0) << o.what << ": text cells off the picture's grid or on its lines";
    o.occupied = paintedCells(bin, o.p);
    o.occupied.insert(o.occupied.end(), o.text.begin(), o.text.end());
    int off_field = 0;
    for (const Cell& c : o.occupied) off_field += (c.x >= 0 && c.x + 1 <= 80 && c.y >= 3 && c.y + 1 <= 24) ? 0 : 1;
    EXPECT_EQ(off_field, 0) << o.what << ": cells outside the window or on the HUD's rows";
  }
  for (size_t i = 0; i < placed.size(); i++) {
    for (size_t j = i + 1; j < placed.size(); j++) {
      int collisions = 0;
      for (const Cell& ca : placed[i].occupied) {
        for (const Cell& cb : placed[j].occupied) collisions += overlap(ca, cb) ? 1 : 0;
      }
      EXPECT_EQ(collisions, 0) << placed[i].what << " and " << placed[j].what << " overlap";
    }
  }
}

// The play field as the start screen lays it out, with the game's own pictures,
// and a hand whose button the test holds in place of the start screen's.
class PlayFieldLayoutTest : public zp_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    zp::ResourceManager& rm = zp::ResourceManager::getInstance();
    rm.shutDown();
    ASSERT_EQ(rm.startUp(), 0);
    for (const Asset& a : SPRITES) ASSERT_EQ(rm.loadSprite(zp_test::runDir() + "/" + a.file, a.label), 0) << a.file;
    // The fixture's long tone, so that a sound is still playing when the test looks.
    for (const Asset& a : SOUNDS) ASSERT_EQ(rm.loadSound(zp_test::tempDir() + "/tone.wav", a.label), 0);
    ASSERT_EQ(rm.loadMusic(zp_test::tempDir() + "/tone.wav", "main-music"), 0);
    new GameStart;
    pressKey(zp::Keyboard::P);
    ASSERT_EQ(countOfType("ItemBin"), ITEM_COUNT);
    zp::WorldManager::getInstance().markForDelete(firstOfType("DragController"));
    zp::WorldManager::getInstance().update();
    p_hand = new HandController;

    zp::ObjectList all = zp::WorldManager::getInstance().getAllObjects(true);
    zp::ObjectListIterator li(&all);
    for (li.first(); !li.isDone(); li.next()) {
      auto* p_target = dynamic_cast<DragTarget*>(li.currentObject());
      if (p_target == nullptr) continue;
      const zp::Sprite* p_sprite = p_target->getAnimation().getSprite();
      ASSERT_NE(p_sprite, nullptr);
      targets.push_back({p_target, pictureArea(*p_sprite, p_target->getPosition())});
    }
    ASSERT_EQ(targets.size(), static_cast<size_t>(ITEM_COUNT + 1));
  }

  void button(bool down) {
    p_hand->button = down;
    p_hand->step();
  }
  // The target whose picture the player sees at this position, or null.
  DragTarget* pictureAt(zp::Vector m) const {
    for (const auto& t : targets)
      if (t.area.contains(m)) return t.p_target;
    return nullptr;
  }
  std::string nameOf(DragTarget* p_target) const {
    if (p_target == nullptr) return "nothing";
    if (p_target->getType() == "OrderBag") return "the bag";
    return getItemInfo(static_cast<Item>(p_target->pickUp()))->first;
  }
  zp::Vector binOf(int item) const {
    zp::ObjectList bins = objectsOfType("ItemBin");
    zp::ObjectListIterator li(&bins);
    for (li.first(); !li.isDone(); li.next())
      if (dynamic_cast<DragTarget*>(li.currentObject())->pickUp() == item) return li.currentObject()->getPosition();
    return zp::Vector(-1, -1);
  }

  struct Target {
    DragTarget* p_target;
    Area area;
  };
  std::vector<Target> targets;
  HandController* p_hand = nullptr;
};

// The pixels of one side of the default 1024 x 768 window, as the input manager
// converts them to cells, that can tell two layouts apart: pictures, boxes and
// the reach of every cursor and item picture have their edges on half cells, so
// what the hand picks changes only there. Kept: the first and the last pixel of
// each half cell, which also catch an edge that a pixel lands on exactly, and one
// in its middle.
std::vector<float> telling(int pixels, bool horizontal) {
  auto cell = [&](int p) {
    zp::Vector v(static_cast<float>(p), static_cast<float>(p));
    return horizontal ? zp::pixelsToSpaces(v).getX() : zp::pixelsToSpaces(v).getY();
  };
  auto half = [&](int p) { return static_cast<int>(std::floor(cell(p) * 2)); };
  std::vector<float> kept;
  int first = 0;
  for (int p = 0; p < pixels; p++) {
    if (p + 1 < pixels && half(p + 1) == half(p)) continue;
    // p is the last pixel of the half cell that began at first.
    kept.push_back(cell(first));
    if ((first + p) / 2 != first && (first + p) / 2 != p) kept.push_back(cell((first + p) / 2));
    if (p != first) kept.push_back(cell(p));
    first = p + 1;
  }
  return kept;
}

// Every position the mouse can report that matters, with the cursor and with
// each item in hand: the target the hand would take from or drop into is the one
// whose picture is there, and over no picture it is none.
TEST_F(PlayFieldLayoutTest, TheHandHoversThePictureUnderThePointerAndNothingElse) {
  const zp::Vector ground(70, 5);
  ASSERT_EQ(pictureAt(ground), nullptr);
  const std::vector<float> xs = telling(1024, true);
  const std::vector<float> ys = telling(768, false);
  // Three of the 6.4 pixels of a half column, three of the 16 of a half row.
  ASSERT_EQ(xs.size(), 480u);
  ASSERT_EQ(ys.size(), 144u);
  for (int carried = NO_ITEM; carried <= MILK; carried++) {
    if (carried != NO_ITEM) {
      moveMouse(binOf(carried));
      button(true);
      ASSERT_EQ(p_hand->getCarried(), carried);
    }
    const std::string holding = carried == NO_ITEM ? "the cursor" : getItemInfo(static_cast<Item>(carried))->first;
    // Over a picture, and over none: counted apart, with a few examples each.
    int wrong[2] = {0, 0};
    std::string examples[2];
    for (float y : ys) {
      for (float x : xs) {
        const zp::Vector m(x, y);
        moveMouse(m);
        DragTarget* p_seen = pictureAt(m);
        if (p_hand->getHovered() == p_seen) continue;
        const int over_none = p_seen == nullptr ? 1 : 0;
        if (wrong[over_none]++ < 4) {
          examples[over_none] += " (" + std::to_string(m.getX()) + ", " + std::to_string(m.getY()) + ") " +
                                 nameOf(p_hand->getHovered()) + " instead of " + nameOf(p_seen) + ";";
        }
      }
    }
    EXPECT_EQ(wrong[0], 0) << "over a picture, with " << holding << ":" << examples[0];
    EXPECT_EQ(wrong[1], 0) << "over no picture, with " << holding << ":" << examples[1];
    moveMouse(ground);
    button(false);
  }
}

// The two places where neighbouring pictures meet: the edge between an upper and
// a lower bin, and the space between the bag and the bread bin below it.
TEST_F(PlayFieldLayoutTest, ThePointerOnAnEdgeTakesFromTheBinItShowsAndDropsIntoTheBag) {
  const struct {
    const char* what;
    zp::Vector press;
    int taken;
  } presses[] = {
      {"the cheese bin's top row", {17, 18.1f}, CHEESE},
      {"the apple bin's bottom row", {17, 17.9f}, APPLE},
      {"the egg bin's top row", {26, 18.1f}, EGG},
      {"just below the apple bin, right of the cheese bin", {19.5f, 18.1f}, NO_ITEM},
  };
  for (const auto& p : presses) {
    moveMouse(p.press);
    button(true);
    EXPECT_EQ(p_hand->getCarried(), p.taken) << p.what;
    moveMouse({70, 5});
    button(false);
  }

  OrderBag* p_bag = dynamic_cast<OrderBag*>(firstOfType("OrderBag"));
  ASSERT_NE(p_bag, nullptr);
  const struct {
    const char* what;
    zp::Vector release;
    int bag_count;
    const char* sound;
  } releases[] = {
      {"the bag's bottom row", {40, 9.4f}, 1, "drop-bag"},
      {"a tenth of a row below the bag", {40, 9.6f}, 1, "drop-empty"},
      {"the bread bin's top row", {40, 13.6f}, 1, "drop-empty"},
  };
  for (const auto& r : releases) {
    moveMouse(binOf(CARROT));
    button(true);
    ASSERT_EQ(p_hand->getCarried(), CARROT);
    moveMouse(r.release);
    stopSounds();
    button(false);
    EXPECT_EQ(p_bag->getCount(), r.bag_count) << r.what;
    EXPECT_TRUE(soundPlaying(r.sound)) << r.what;
    EXPECT_EQ(p_hand->getHovered(), pictureAt(r.release)) << r.what;
  }
}

// Both screens are drawn at the view's centre (40, 12); the game-over screen
// prints "SCORE: n" five rows below it, which must land on empty cells.
TEST_F(AssetsTest, ScreenPicturesFitTheWindowAndLeaveRoomForTheScore) {
  ASSERT_TRUE(loadSprites());
  const zp::Vector centre(40, 12);
  for (const char* label : {"game-start", "game-over"}) {
    const zp::Sprite& s = sprite(label);
    for (int f = 0; f < s.getFrameCount(); f++) {
      const zp::Frame frame = s.getFrame(f);
      const float hx = (frame.getWidth() - 1) * 0.5f;
      const float hy = (frame.getHeight() - 1) * 0.5f;
      EXPECT_TRUE(centre.getX() - hx >= 0 && centre.getX() + hx + 1 <= 80) << label << " frame " << f;
      EXPECT_TRUE(centre.getY() - hy >= 0 && centre.getY() + hy + 1 <= 24) << label << " frame " << f;
    }
  }
  const zp::Sprite& over = sprite("game-over");
  for (const char* score : {"SCORE: 0", "SCORE: 12", "SCORE: 1234"}) {
    for (const Cell& t : textCells(centre + zp::Vector(0, 5), score, true)) {
      const char under = frameCharAt(over, centre, t.x, t.y);
      EXPECT_TRUE(under == ' ' || under == over.getTransparency()) << score << " covers '" << under << "'";
    }
  }
}

TEST_F(AssetsTest, ConfigurationFileSetsEveryKeyToItsDefault) {
  setenv("ZEPHEL_CONFIG", path("zp-config.txt").c_str(), 1);
  const std::string text = zp::Config::getInstance().readConfig();
  ASSERT_FALSE(text.empty());
  const struct {
    const char* key;
    const char* value;
  } defaults[] = {
      {"window_horizontal_pixels", "1024"},
      {"window_vertical_pixels", "768"},
      {"window_horizontal_chars", "80"},
      {"window_vertical_chars", "24"},
      {"window_style", "default"},
      {"window_background_color", "black"},
      {"frame_time", "33"},
      {"font_scale", "2.0"},
      {"window_title", "Zephel"},
      {"show_mouse", "false"},
      {"headless", "false"},
      {"font_file", "zp-font.ttf"},
      {"logfile", "zephel.log"},
      {"random_seed", "0"},
      {"networking", "false"},
      {"quadtree_threshold", "1"},
      {"quadtree_depth", "10"},
      {"grid_width", "20"},
      {"grid_height", "8"},
      {"display", "window"},
  };
  for (const auto& d : defaults) EXPECT_EQ(zp::match(text, d.key), d.value) << d.key;
  // Each key once, and nothing else: 20 items, each closed by its comma.
  size_t commas = 0;
  for (char c : text) commas += c == ',' ? 1 : 0;
  EXPECT_EQ(commas, 20u);
  EXPECT_EQ(text.back(), ',');
}

}  // namespace

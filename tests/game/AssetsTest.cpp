// The game's data files as staged in the run directory: every sprite, sound and
// the music load under the labels the game asks for, the pictures fit the play
// field's layout, and the configuration file holds every default.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Config.h"
#include "Frame.h"
#include "LogCapture.h"
#include "LogManager.h"
#include "ResourceManager.h"
#include "Sprite.h"
#include "Vector.h"
#include "WindowFixture.h"
#include "utility.h"

namespace {

struct Asset {
  const char* label;
  const char* file;
};

const Asset SPRITES[] = {
    {"game-start", "sprites/game-start.txt"},   {"game-over", "sprites/game-over.txt"},
    {"cursor-default", "sprites/cursor-default.txt"}, {"cursor-hover", "sprites/cursor-hover.txt"},
    {"bin", "sprites/bin.txt"},                 {"item-apple", "sprites/item-apple.txt"},
    {"item-bread", "sprites/item-bread.txt"},   {"item-carrot", "sprites/item-carrot.txt"},
    {"item-cheese", "sprites/item-cheese.txt"}, {"item-egg", "sprites/item-egg.txt"},
    {"item-fish", "sprites/item-fish.txt"},     {"item-milk", "sprites/item-milk.txt"},
};

const Asset SOUNDS[] = {
    {"drop-bag", "sounds/drop-bag.wav"},           {"drop-empty", "sounds/drop-empty.wav"},
    {"order-fail", "sounds/order-fail.wav"},       {"order-success", "sounds/order-success.wav"},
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

// The cells of a text drawn left-aligned from start, or centred on it.
std::vector<Cell> textCells(zp::Vector at, const std::string& text, bool centred) {
  std::vector<Cell> cells;
  float x = centred ? at.getX() - static_cast<float>(text.size() / 2) : at.getX();
  for (size_t i = 0; i < text.size(); i++) cells.push_back({x + i, at.getY()});
  return cells;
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

  static const zp::Sprite& sprite(const char* label) {
    return *zp::ResourceManager::getInstance().getSprite(label);
  }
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
// the window or reach the HUD's rows 0 to 2, and the text must sit on the
// picture's empty cells.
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
  } bins[] = {{21.5f, 15.5f, "Apples"}, {40, 15.5f, "Bread"}, {58.5f, 15.5f, "Carrots"},
              {12.5f, 20.5f, "Cheese"}, {31, 20.5f, "Eggs"},  {49, 20.5f, "Fish"},
              {67.5f, 20.5f, "Milk"}};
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
      const char under = frameCharAt(bin, o.p, t.x, t.y);
      misplaced_text += (under == ' ' || (under != 0 && under == bin.getTransparency())) ? 0 : 1;
    }
    EXPECT_EQ(misplaced_text, 0) << o.what << ": text cells off the picture's grid, outside it or on its lines";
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
      {"window_horizontal_pixels", "1024"}, {"window_vertical_pixels", "768"},
      {"window_horizontal_chars", "80"},    {"window_vertical_chars", "24"},
      {"window_style", "default"},          {"window_background_color", "black"},
      {"frame_time", "33"},                 {"font_scale", "2.0"},
      {"window_title", "Zephel"},           {"show_mouse", "false"},
      {"headless", "false"},                {"font_file", "zp-font.ttf"},
      {"logfile", "zephel.log"},            {"random_seed", "0"},
      {"networking", "false"},              {"quadtree_threshold", "1"},
      {"quadtree_depth", "10"},             {"grid_width", "20"},
      {"grid_height", "8"},
  };
  for (const auto& d : defaults) EXPECT_EQ(zp::match(text, d.key), d.value) << d.key;
  // Each key once, and nothing else: 19 items, each closed by its comma.
  size_t commas = 0;
  for (char c : text) commas += c == ',' ? 1 : 0;
  EXPECT_EQ(commas, 19u);
  EXPECT_EQ(text.back(), ',');
}

}  // namespace

// Any colour and any code point, as the headless display keeps them: what
// every display is handed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Config.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/graphics/Frame.h>
#include <zephel/graphics/Sprite.h>
#include <zephel/graphics/ViewObject.h>
#include "graphics/HeadlessDisplay.h"
#include "LogCapture.h"

namespace {

class DisplayCells : public zp_test::LogCapture {
 protected:
  void TearDown() override {
    zp::DisplayManager::getInstance().shutDown();
    zp::Config::getInstance().reset();
    zp_test::LogCapture::TearDown();
  }

  // Starts the display headless with this configuration; its cells.
  zp::HeadlessDisplay& start(const std::string& config) {
    zp::Config::getInstance().loadConfig("headless:true," + config);
    EXPECT_EQ(display().startUp(), 0);
    auto* p_headless = dynamic_cast<zp::HeadlessDisplay*>(display().getBackend());
    EXPECT_NE(p_headless, nullptr);
    return *p_headless;
  }

  static zp::DisplayManager& display() { return zp::DisplayManager::getInstance(); }

  // The code points of row y from column x on, 0 for the right half of a wide one.
  static std::u32string row(const zp::HeadlessDisplay& cells, int x, int y, int count) {
    std::u32string out;
    for (int i = 0; i < count; i++) out += cells.getCell(x + i, y).ch;
    return out;
  }
};

TEST_F(DisplayCells, ACellKeepsItsCodePointInkAndOwnBackground) {
  zp::HeadlessDisplay& cells = start("window_background_color:#102030,");
  EXPECT_EQ(zp::Config::getInstance().getWindowBackgroundColor(), zp::CUSTOM);
  EXPECT_EQ(display().getBackgroundColor(), zp::Rgba(16, 32, 48));
  display().drawCharacter(zp::Vector(1, 1), U'\x2591', zp::Rgba(10, 20, 30), zp::Rgba(200, 100, 50));
  // A background that lets the window's show through is laid over it.
  display().drawCharacter(zp::Vector(2, 1), U'\x3A9', zp::Rgba(1, 2, 3, 128), zp::Rgba(255, 255, 255, 128));
  display().drawCharacter(zp::Vector(3, 1), U'x', zp::YELLOW);
  // A char is the code point of its number.
  display().drawCharacter(zp::Vector(4, 1), static_cast<char>(0xE9), 9, 8, 7);
  display().presentFrame();
  const zp::HeadlessDisplay::Cell shade = cells.getCell(1, 1);
  EXPECT_EQ(shade.ch, U'\x2591');
  EXPECT_EQ(shade.color, sf::Color(10, 20, 30, 255));
  EXPECT_EQ(shade.background, sf::Color(200, 100, 50, 255));
  const zp::HeadlessDisplay::Cell omega = cells.getCell(2, 1);
  EXPECT_EQ(omega.color, sf::Color(1, 2, 3, 128));
  // (255 * 128 + c * 127) / 255 for c = 16, 32, 48.
  EXPECT_EQ(omega.background, sf::Color(136, 144, 152, 255));
  const zp::HeadlessDisplay::Cell named = cells.getCell(3, 1);
  EXPECT_EQ(named.color, sf::Color(255, 255, 0, 255));
  EXPECT_EQ(named.background.a, 0);
  EXPECT_EQ(cells.getCell(4, 1).ch, U'\xE9');
  // The same through the display, as a game's own tests read it.
  zp::ScreenCell cell;
  ASSERT_TRUE(display().getScreenCell(1, 1, cell));
  EXPECT_EQ(cell.ch, U'\x2591');
  EXPECT_EQ(cell.ink, zp::Rgba(10, 20, 30));
  EXPECT_EQ(cell.paper, zp::Rgba(200, 100, 50));
  EXPECT_TRUE(cell.bold);
  ASSERT_TRUE(display().getScreenCell(3, 1, cell));
  EXPECT_TRUE(cell.paper.isNone());
  EXPECT_FALSE(display().getScreenCell(80, 1, cell));
  EXPECT_FALSE(display().getScreenCell(-1, 0, cell));
}

TEST_F(DisplayCells, Utf8TextTakesACellPerCharacterAndTwoPerWideOne) {
  zp::HeadlessDisplay& cells = start("");
  EXPECT_EQ(display().drawText(zp::Vector(10, 5), "\xCE\xA9\xD0\xB6\xE6\xBC\xA2x", zp::ALIGN_LEFT, zp::GREEN), -1);
  // "漢字" takes four cells: centred on 20 it starts at 18, right-aligned at 16.
  display().drawText(zp::Vector(20, 6), "\xE6\xBC\xA2\xE5\xAD\x97", zp::ALIGN_CENTER, zp::Rgba(1, 2, 3),
                     zp::Rgba(4, 5, 6));
  display().drawText(zp::Vector(20, 7), "\xE6\xBC\xA2\xE5\xAD\x97", zp::ALIGN_RIGHT, zp::WHITE);
  display().presentFrame();
  EXPECT_EQ(row(cells, 10, 5, 5), (std::u32string{0x3A9, 0x436, 0x6F22, 0, U'x'}));
  EXPECT_TRUE(cells.getCell(13, 5).wide_tail);
  EXPECT_EQ(row(cells, 17, 6, 6), (std::u32string{0, 0x6F22, 0, 0x5B57, 0, 0}));
  EXPECT_EQ(cells.getCell(19, 6).background, sf::Color(4, 5, 6));
  EXPECT_EQ(row(cells, 16, 7, 4), (std::u32string{0x6F22, 0, 0x5B57, 0}));
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(DisplayCells, AWideCharacterWithoutRoomOrHalfCoveredLeavesSpaces) {
  zp::HeadlessDisplay& cells = start("");
  // The last column has no room for a right half: the background only.
  display().drawCharacter(zp::Vector(79, 0), U'\x6F22', zp::WHITE, zp::Rgba(9, 9, 9));
  // A character over the right half of a wide one, and one over a left half.
  display().drawCharacter(zp::Vector(4, 1), U'\x6F22', zp::WHITE);
  display().drawCharacter(zp::Vector(5, 1), U'a', zp::WHITE);
  display().drawCharacter(zp::Vector(10, 1), U'\x6F22', zp::WHITE);
  display().drawCharacter(zp::Vector(10, 1), U'b', zp::WHITE);
  display().presentFrame();
  EXPECT_EQ(cells.getCell(79, 0).ch, U' ');
  EXPECT_EQ(cells.getCell(79, 0).background, sf::Color(9, 9, 9));
  EXPECT_EQ(row(cells, 4, 1, 2), U" a");
  EXPECT_EQ(row(cells, 10, 1, 2), U"b ");
  EXPECT_FALSE(cells.getCell(11, 1).wide_tail);
}

TEST_F(DisplayCells, TextThatIsNotUtf8IsRefusedWithTheByteAndNothingDrawn) {
  zp::HeadlessDisplay& cells = start("");
  EXPECT_EQ(display().drawText(zp::Vector(0, 0), "ok\xE2\x94 then", zp::ALIGN_LEFT, zp::RED), -1);
  EXPECT_EQ(display().drawText(zp::Vector(0, 1), "Gr\xF6\xDF" "e", zp::ALIGN_LEFT, zp::Rgba(1, 1, 1)), -1);
  display().presentFrame();
  EXPECT_EQ(row(cells, 0, 0, 3), (std::u32string{0, 0, 0}));
  EXPECT_EQ(row(cells, 0, 1, 3), (std::u32string{0, 0, 0}));
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "DisplayManager::drawText(): Error! Text is not UTF-8 at byte 2. Not drawn.",
                            "DisplayManager::drawText(): Error! Text is not UTF-8 at byte 2. Not drawn.",
                        }));
}

// A sprite or a view object of any colour reaches the cells in it; cells of a
// frame with their own ink keep it. Named colours stay named.
TEST_F(DisplayCells, SpritesAndViewObjectsDrawInAnyColour) {
  zp::HeadlessDisplay& cells = start("");
  zp::Sprite sprite(1);
  sprite.setWidth(2);
  sprite.setHeight(1);
  const zp::Rgba ember(255, 96, 0);
  sprite.setColor(ember);
  EXPECT_EQ(sprite.getColor(), zp::CUSTOM);
  ASSERT_EQ(sprite.addFrame(zp::Frame(2, 1, U"ab", {zp::Rgba(), zp::Rgba(1, 2, 3)})), 0);
  // Centred: an even width puts the position between the two cells.
  sprite.draw(0, zp::Vector(4.5f, 2), 0);
  sprite.setColor(zp::Rgba(0, 255, 255));
  EXPECT_EQ(sprite.getColor(), zp::CYAN);

  zp::ViewObject view;
  view.setViewString("Hp");
  view.setDrawValue(false);
  view.setBorder(false);
  view.setPosition(zp::Vector(20, 5));
  view.setColor(zp::Rgba(90, 200, 120));
  EXPECT_EQ(view.getColor(), zp::CUSTOM);
  view.draw();
  display().presentFrame();

  EXPECT_EQ(cells.getCell(4, 2).ch, U'a');
  EXPECT_EQ(cells.getCell(4, 2).color, sf::Color(255, 96, 0));
  EXPECT_EQ(cells.getCell(5, 2).color, sf::Color(1, 2, 3));
  EXPECT_EQ(cells.getCell(19, 5).ch, U'H');
  EXPECT_EQ(cells.getCell(19, 5).color, sf::Color(90, 200, 120));
  EXPECT_EQ(cells.getCell(20, 5).color, sf::Color(90, 200, 120));

  // The colour travels with the view object's other attributes: its number
  // for readers that know only names, its values beside it.
  const std::string record = view.serialize("COLOR,");
  EXPECT_NE(record.find("view_color:8,view_ink:#5ac878,"), std::string::npos) << record;
  zp::ViewObject copy;
  EXPECT_EQ(copy.deserialize(record), 0);
  EXPECT_EQ(copy.getInk(), zp::Rgba(90, 200, 120));
  EXPECT_EQ(copy.getColor(), zp::CUSTOM);
  copy.setColor(zp::RED);
  EXPECT_EQ(copy.serialize("COLOR,").find("view_ink"), std::string::npos);
  EXPECT_EQ(copy.deserialize("view_ink:#5ac8,"), 0);
  EXPECT_EQ(copy.getInk(), zp::Rgba(zp::RED));
  EXPECT_EQ(messages().back(), "ViewObject::deserialize(): Warning! view_ink '#5ac8' is not a colour. Ignored.");
}

}  // namespace

// A program for the terminal tests of colours and characters: starts the
// engine (ZEPHEL_DISPLAY says where) and draws a screen of 24-bit inks on
// 24-bit papers, a cell's pair of its own, under a line of box drawing,
// shades, Greek, Cyrillic and wide characters and a line of wide characters
// half covered and code points no terminal shows. The colours move for the
// first frames, so that more pairs of colours go by than a display keeps,
// then hold, and "ready" shows. Q ends it. With ZP_PROBE_CELLS naming a
// file, the cells of the screen once it holds are written there, a line a
// cell: "x y code-point ink-r ink-g ink-b paper-r paper-g paper-b paper-a
// wide-tail", for tests that compare another display's picture with them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <zephel/core/Color.h>
#include <zephel/core/GameManager.h>
#include <zephel/core/LogManager.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/world/Object.h>

namespace {

// The frame from which the colours hold.
constexpr int LAST_CHANGE = 11;

class ColourProbe : public zp::Object {
 public:
  ColourProbe() {
    setType("ColourProbe");
    registerInterest(zp::KEYBOARD_EVENT);
  }

  int eventHandler(const zp::Event* p_event) override {
    if (p_event->getType() != zp::KEYBOARD_EVENT) return 0;
    const auto* p_key = dynamic_cast<const zp::EventKeyboard*>(p_event);
    if (p_key->getKey() == zp::Keyboard::Q && p_key->getKeyboardAction() == zp::Keyboard::KEY_PRESSED)
      zp::GameManager::getInstance().setGameOver(true);
    return 1;
  }

  int draw() override {
    zp::DisplayManager& display = zp::DisplayManager::getInstance();
    if (frames == LAST_CHANGE + 2) writeCells();
    const int k = std::min(frames++, LAST_CHANGE);
    display.drawText(zp::Vector(0, 0), "┌─┬─┐ ░▒▓█ αβγΩ Жук éß 中文|", zp::ALIGN_LEFT, zp::Rgba(zp::WHITE));
    // Wide characters on a dark blue, then half of each covered: the other
    // half keeps the blue.
    const zp::Rgba wide_paper(0, 0, 128);
    display.drawCharacter(zp::Vector(40, 1), U'中', zp::Rgba(zp::YELLOW), wide_paper);
    display.drawCharacter(zp::Vector(41, 1), U'x', zp::Rgba(zp::WHITE));
    display.drawCharacter(zp::Vector(50, 1), U'文', zp::Rgba(zp::YELLOW), wide_paper);
    display.drawCharacter(zp::Vector(50, 1), U'y', zp::Rgba(zp::WHITE));
    display.drawCharacter(zp::Vector(79, 1), U'字', zp::Rgba(zp::YELLOW), wide_paper);
    display.drawCharacter(zp::Vector(70, 1), U'\u0001', zp::Rgba(zp::WHITE));
    display.drawCharacter(zp::Vector(72, 1), U'\u0301', zp::Rgba(zp::WHITE));
    if (k == LAST_CHANGE) display.drawText(zp::Vector(0, 1), "ready", zp::ALIGN_LEFT, zp::Rgba(zp::GREEN));
    for (int y = 2; y < 24; y++)
      for (int x = 0; x < 80; x++)
        display.drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)),
                              static_cast<char32_t>(U'a' + (x + y) % 26),
                              zp::Rgba(static_cast<unsigned char>(x * 3), static_cast<unsigned char>(y * 10),
                                       static_cast<unsigned char>(200 - k)),
                              zp::Rgba(static_cast<unsigned char>(y * 10), static_cast<unsigned char>(x * 3),
                                       static_cast<unsigned char>(100 + k)));
    return 0;
  }

 private:
  int frames = 0;

  // The last frame's cells, to the file ZP_PROBE_CELLS names (written whole,
  // then renamed, so that a reader never sees half of it).
  static void writeCells() {
    const char* path = std::getenv("ZP_PROBE_CELLS");
    if (path == nullptr) return;
    const std::string partial = std::string(path) + ".part";
    FILE* p_file = std::fopen(partial.c_str(), "w");
    if (p_file == nullptr) return;
    zp::DisplayManager& display = zp::DisplayManager::getInstance();
    for (int y = 0; y < display.getRows(); y++) {
      for (int x = 0; x < display.getColumns(); x++) {
        zp::ScreenCell cell;
        if (!display.getScreenCell(x, y, cell)) continue;
        std::fprintf(p_file, "%d %d %u %d %d %d %d %d %d %d %d\n", x, y, static_cast<unsigned>(cell.ch), cell.ink.r,
                     cell.ink.g, cell.ink.b, cell.paper.r, cell.paper.g, cell.paper.b, cell.paper.a,
                     cell.wide_tail ? 1 : 0);
      }
    }
    std::fclose(p_file);
    std::rename(partial.c_str(), path);
  }
};

}  // namespace

int main() {
  zp::GameManager& game_manager = zp::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    zp::LogManager::getInstance().writeLog("Error starting game manager!");
  } else {
    // Tests read the log while it runs.
    zp::LogManager::getInstance().setFlush(true);
    new ColourProbe;
    game_manager.run();
  }
  game_manager.shutDown();
  return 0;
}

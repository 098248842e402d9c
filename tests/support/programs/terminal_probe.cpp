// A program for the terminal tests: starts the engine (ZEPHEL_DISPLAY says
// where), draws a fixed scene of characters, text and a shape, and writes
// every keyboard and mouse event it receives to the log, with what the input
// manager says is down at that moment, and every character typed ("text
// U+00E9 é"). Q ends it; K and J crash it.
#include <cstdint>
#include <cstdlib>

#include <zephel/core/GameManager.h>
#include <zephel/core/LogManager.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventText.h>
#include <zephel/graphics/Color.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/graphics/Shape.h>
#include <zephel/input/InputManager.h>
#include <zephel/world/Object.h>

namespace {

class Probe : public zp::Object {
 public:
  Probe() {
    setType("Probe");
    registerInterest(zp::KEYBOARD_EVENT);
    registerInterest(zp::MSE_EVENT);
    registerInterest(zp::TEXT_EVENT);
  }

  int eventHandler(const zp::Event* p_event) override {
    zp::LogManager& log = zp::LogManager::getInstance();
    zp::InputManager& input = zp::InputManager::getInstance();
    if (p_event->getType() == zp::KEYBOARD_EVENT) {
      const auto* p_key = dynamic_cast<const zp::EventKeyboard*>(p_event);
      log.writeLog("key %d action %d down %d", p_key->getKey(), p_key->getKeyboardAction(),
                   input.isKeyDown(p_key->getKey()) ? 1 : 0);
      if (p_key->getKey() == zp::Keyboard::Q && p_key->getKeyboardAction() == zp::Keyboard::KEY_PRESSED)
        zp::GameManager::getInstance().setGameOver(true);
      // K crashes the program as a bad pointer does (an address the
      // sanitizers let through to the processor), J as a failed check does.
      if (p_key->getKey() == zp::Keyboard::K && p_key->getKeyboardAction() == zp::Keyboard::KEY_PRESSED) {
        volatile int* p_bad = reinterpret_cast<volatile int*>(static_cast<std::uintptr_t>(16));
        *p_bad = 1;
      }
      if (p_key->getKey() == zp::Keyboard::J && p_key->getKeyboardAction() == zp::Keyboard::KEY_PRESSED) std::abort();
      return 1;
    }
    if (p_event->getType() == zp::TEXT_EVENT) {
      const auto* p_text = dynamic_cast<const zp::EventText*>(p_event);
      log.writeLog("text U+%04X %s", static_cast<unsigned>(p_text->getCodePoint()), p_text->getText().c_str());
      return 1;
    }
    if (p_event->getType() == zp::MSE_EVENT) {
      const auto* p_mouse = dynamic_cast<const zp::EventMouse*>(p_event);
      log.writeLog("mouse action %d button %d at %.1f %.1f left %d", p_mouse->getMouseAction(),
                   p_mouse->getMouseButton(), p_mouse->getMousePosition().getX(), p_mouse->getMousePosition().getY(),
                   input.isButtonDown(zp::Mouse::LEFT) ? 1 : 0);
      return 1;
    }
    return 0;
  }

  int draw() override {
    zp::DisplayManager& display = zp::DisplayManager::getInstance();
    // Each lands in the cell nearest its position.
    display.drawCharacter(zp::Vector(10.4f, 3.0f), 'R', zp::RED);
    display.drawCharacter(zp::Vector(11.5f, 3.0f), 'G', zp::GREEN);
    display.drawCharacter(zp::Vector(13.0f, 3.49f), 'B', zp::BLUE);
    display.drawCharacter(zp::Vector(15.0f, 3.0f), 'C', 200, 30, 40);
    display.drawCharacter(zp::Vector(-0.6f, 0.0f), 'X', zp::WHITE);
    display.drawCharacter(zp::Vector(79.4f, 23.4f), 'E', zp::YELLOW);
    display.drawText(zp::Vector(40.0f, 5.0f), "centred", zp::ALIGN_CENTER, zp::CYAN);
    // A red circle of 24 pixels' radius around cell (60, 12), drawn as cells.
    return Object::draw();
  }
};

}  // namespace

int main() {
  zp::GameManager& game_manager = zp::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    zp::LogManager::getInstance().writeLog("Error starting game manager!");
  } else {
    zp::LogManager::getInstance().setFlush(true);
    Probe* p_probe = new Probe;
    zp::Shape shape = p_probe->getShape();
    shape.setType(zp::SHAPE_CIRCLE);
    shape.setColor(zp::RED);
    shape.setSize(24.0f);
    p_probe->setShape(shape);
    p_probe->setPosition(zp::Vector(60.0f, 12.0f));
    game_manager.run();
  }
  game_manager.shutDown();
  return 0;
}

// An outside program on the installed engine: one object that counts the loop's
// steps and ends the game after STEPS of them, headless.
#include <zephel/zephel.h>

namespace {

constexpr int STEPS = 40;

class Counter : public zp::Object {
 public:
  Counter() {
    setType("Counter");
    setSolidness(zp::SPECTRAL);
    registerInterest(zp::STEP_EVENT);
  }

  int eventHandler(const zp::Event* p_e) override {
    if (p_e->getType() != zp::STEP_EVENT) return 0;
    if (++steps == STEPS) {
      zp::LogManager::getInstance().writeLog("Counter: %d steps", steps);
      zp::GameManager::getInstance().setGameOver();
    }
    return 1;
  }

 private:
  int steps = 0;
};

}  // namespace

int main() {
  zp::GameManager& game_manager = zp::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    game_manager.shutDown();
    return 1;
  }
  new Counter;
  game_manager.run();
  game_manager.shutDown();
  return 0;
}

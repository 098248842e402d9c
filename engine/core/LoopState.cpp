/*
 * Holds one shared record of the game loop's progress: the step count, a pass count, the game-over
 * flag and the frame time. Each value is read and set directly, and the pass count can only be
 * raised, one at a time.
 */
#include <zephel/core/LoopState.h>

namespace zp {

LoopState::LoopState() : step_count(0), pass_count(0), game_over(false), frame_time(0) {}

LoopState& LoopState::getInstance() {
  // A function-local static is built on its first call, and C++11 makes that first construction
  // thread-safe.
  static LoopState instance;
  return instance;
}

int LoopState::getStepCount() const { return step_count; }

void LoopState::setStepCount(int new_step_count) { step_count = new_step_count; }

bool LoopState::getGameOver() const { return game_over; }

void LoopState::setGameOver(bool new_game_over) { game_over = new_game_over; }

long long LoopState::getPassCount() const { return pass_count; }

void LoopState::countPass() { pass_count++; }

int LoopState::getFrameTime() const { return frame_time; }

void LoopState::setFrameTime(int new_frame_time) { frame_time = new_frame_time; }

}  // namespace zp

/// \class zp::LoopState
/// Where the game loop stands, for the layers below it: the step count, game
/// over and the frame time. The game manager (GameManager) writes it as the
/// loop runs; the log reads the step count, the world and path finding read
/// game over and the frame time, and the input and a replay may end the game.
/// A singleton, alive until the program exits.
#pragma once

namespace zp {

class LoopState {
 public:
  /// The one instance, created at the first call.
  static LoopState& getInstance();
  LoopState(const LoopState&) = delete;
  LoopState& operator=(const LoopState&) = delete;

  /// Passes completed since the loop was last entered; 0 before.
  int getStepCount() const;
  /// Sets the step count (the game manager, as the loop runs).
  void setStepCount(int new_step_count);
  /// Whether the loop is to end after the pass under way.
  bool getGameOver() const;
  /// Ends the loop after the pass under way (or, with false, lets it go on).
  void setGameOver(bool new_game_over = true);
  /// Passes of the loop begun since the program started, over every run:
  /// unlike the step count, never set back. 0 before the first.
  long long getPassCount() const;
  /// Counts one more pass begun (the game manager, as each pass begins).
  void countPass();
  /// Milliseconds per pass of the loop; 0 until the game manager starts.
  int getFrameTime() const;
  /// Sets the frame time (the game manager, at start-up and when a reloaded
  /// configuration changes it).
  void setFrameTime(int new_frame_time);

 private:
  LoopState();

  int step_count;
  long long pass_count;
  bool game_over;
  int frame_time;
};

}  // namespace zp

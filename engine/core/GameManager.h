// The engine's spine: starts every other manager in order, runs the fixed-rate
// game loop that drives the program, and stops the managers in reverse order.
#pragma once

#include <zephel/core/Manager.h>

namespace zp {

class Clock;

class GameManager : public Manager {
 public:
  static GameManager& getInstance();

  bool isValid(std::string event_name) const override;
  /// Starts the engine. With ZEPHEL_REPLAY naming a replay file, the game is a
  /// replay: the file is read first and its configuration and seed are used
  /// (ZEPHEL_CONFIG and the configuration file are not read); without a
  /// display it runs headless. A file that cannot be replayed makes start-up
  /// write "Replayer::load(): Error! Cannot replay: ..." (or a
  /// "Replayer::check()" line) and return -1. With ZEPHEL_RECORD (or the
  /// configuration's "record") naming a file, the game is recorded into it.
  int startUp() override;
  // Stops everything. Before the closing lines it writes one unlevelled line
  // of statistics over every pass of every run since start-up (the splash
  // screen's included): "GameManager::shutDown(): loop: N passes, mean period
  // P ms, K over frame time, longest L ms", where K counts the passes whose
  // work, before the sleep, took longer than the frame time, whether or not
  // "Can't keep up!" was written for them.
  void shutDown() override;

  // Runs the game loop until game over.
  /// When replaying headless, the loop does not sleep: it runs as fast as the
  /// machine allows, and the path finder does the recorded work of each pass.
  void run();

  void setGameOver(bool new_game_over = true);
  bool getGameOver() const;
  // Milliseconds per pass of the loop.
  int getFrameTime() const;
  // Passes completed since the loop was last entered.
  int getStepCount() const;

  // The pacing rules of one pass, apart from the clock and the sleep. Any int
  // may come in (a clock that wrapped); results beyond an int saturate.
  // Microseconds to sleep after a pass whose work took elapsed.
  static int sleepTime(int frame_time, int elapsed, int adjust);
  // The oversleep to take off the next pass, given the slept and the asked time.
  static int oversleep(int slept, int sleep_time);
  // Whether a pass that cannot sleep is worth a "Can't keep up!" line: not the
  // first pass, not right after an oversleep of a millisecond or more, and not
  // with a frame time of 0.
  static bool cannotKeepUp(int adjust, int frame_time, int step_count);
  // The path finder's share of what is left of the frame, in milliseconds.
  static int pathBudget(int frame_time, int elapsed, int adjust);

  /// The engine's version as the banner prints it, "4.16".
  static std::string getVersion();

 private:
  GameManager();

  // Whether the step delivered a network event.
  bool networkStep(const Clock& clock);
  // Opens the recording asked for, if any, with the seed the game was given.
  void startRecording(long long seed);
  // Counts one finished pass in the loop statistics: its whole length and the
  // part before the sleep, in microseconds.
  void countPass(int pass_time, int elapsed);

  bool game_over;
  int frame_time;
  int step_count;
  // Runs of the loop since start-up; a recording numbers them from 1.
  int run_count;
  // Loop statistics since start-up, in passes and microseconds.
  long long pass_count;
  long long pass_time_total;
  long long overrun_count;
  int longest_pass;
};

}  // namespace zp

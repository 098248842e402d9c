// Plays a replay file back: the game manager takes the recorded configuration,
// seed and frame time from it, and the input manager delivers the recorded
// events at their steps instead of reading the window. A singleton.
#pragma once

#include <string>

#include <zephel/input/ReplayFile.h>

namespace zp {

/// The replaying half of record and replay. The game manager loads the file
/// before start-up reads the configuration, checks it against the started
/// display, and tells it when each run of the loop begins and ends; the input
/// manager asks it for each step's input; the path manager's work per pass
/// comes from it too. Once stopped (the recording ended early, a network
/// event, the game no longer following the recording, the window closed), it
/// ends every pass of the loop, so the program shuts down.
class Replayer {
 public:
  /// The one replayer, made on first use.
  static Replayer& getInstance();
  Replayer(const Replayer&) = delete;
  Replayer& operator=(const Replayer&) = delete;

  /// Reads and checks the replay file at path. Returns 0, or -1 with error set
  /// to the reason ("'x.zpr' line 12: ..."); nothing is logged, as the log is
  /// not open yet when the game manager calls it. See getWarning.
  int load(const std::string& path, std::string& error);
  /// The same from the file's text (path only names it in messages).
  int loadText(const std::string& text, const std::string& path, std::string& error);
  /// What load found wrong but could work around (a last line cut short), or empty.
  std::string getWarning() const;
  /// Writes the replay's opening lines to the log: the warning if any, a
  /// warning when the engine version differs, and "Replayer::load(): Replaying
  /// '%s': seed %d, %d x %d cells, frame time %d ms, %d runs, %d entries.".
  void writeToLog() const;
  /// Whether a file is loaded: the game is a replay (even once stopped).
  bool isLoaded() const;
  /// Whether the replay has stopped before the recording's end.
  bool isStopped() const;
  /// The loaded file.
  const ReplayFile& getFile() const;

  /// Checks that the started game can follow the recording: the same window
  /// size in cells and frame time. Returns 0, or -1 after the line
  /// "Replayer::check(): Error! ..." naming what differs.
  int check(int columns, int rows, int frame_time) const;

  /// A run of the game loop begins (runs are counted from 1).
  void beginRun(int run);
  /// The input of one step: delivers the recorded keyboard, text and mouse events
  /// through the input manager, applies the recorded button readings and the
  /// window's closing, in recorded order. A network event stops the replay.
  /// Once stopped, sets game over instead.
  void replayStep(int step);
  /// A game asks whether a mouse button (a Mouse::Button) is held: the state
  /// the recording read at this point of the step.
  bool isButtonDown(int step, int button);
  /// The number of search steps the path manager ran at the end of this step
  /// in the recording (0 when none). The last step of a recording that was cut
  /// short stops the replay here, at the end of its pass.
  int takePathSteps(int step);
  /// The current run ended after last_step. A run that ends elsewhere than
  /// recorded stops the replay with an error line; the last run of a complete
  /// recording ending where recorded writes "Replayer::endRun(): Replay
  /// complete: the game ended at run %d, step %d, as recorded.".
  void endRun(int last_step);
  /// Stops the replay with the line "Replayer::stop(): %s Replay stopped." and
  /// sets game over; from then on every pass ends the loop.
  void stop(const std::string& why);
  /// Forgets the file: the game is no replay.
  void reset();

 private:
  Replayer();
  // Whether the entry at the cursor belongs to this step of the current run.
  bool atStep(int step) const;

  ReplayFile file;
  std::string path;
  std::string warning;
  bool loaded;
  bool stopped;
  size_t cursor;
  int run;
  bool button_down[3];
};

}  // namespace zp

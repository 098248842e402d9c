// Writes a replay file while the game runs: the header at start-up, then each
// input event as the input manager delivers it, the mouse-button readings a
// game takes, the path finder's work per pass and the end of each run. A
// singleton, started by the game manager when a recording is asked for.
#pragma once

#include <cstdio>
#include <string>

#include <zephel/input/ReplayFile.h>

namespace zp {

class Event;

/// The recording half of record and replay. Each line is flushed as it is
/// written, so a game that crashes loses at most the step it was in.
///
///     Recorder& recorder = Recorder::getInstance();
///     recorder.start("game.zpr", header);  // at start-up
///     recorder.beginRun(1);                // as each run of the loop begins
///     recorder.recordEvent(step, &event);  // as each input event is delivered
class Recorder {
 public:
  /// The one recorder, made on first use.
  static Recorder& getInstance();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  /// Creates (or truncates) the file at path and writes the header. Returns 0,
  /// or -1 when the file cannot be written, after the line "Recorder::start():
  /// Error! Cannot write replay file '%s'. The game is not recorded.".
  int start(const std::string& path, const ReplayFile& header);
  /// Whether a file is open for recording.
  bool isRecording() const;
  /// The file being written, or empty.
  std::string getPath() const;

  /// Writes "run N": a run of the game loop begins; steps count from 0 again.
  void beginRun(int run);
  /// Writes "end RUN STEP": the current run ended after the given step.
  void endRun(int step);
  /// Writes a keyboard, text or mouse event delivered at step; other events are ignored.
  void recordEvent(int step, const Event* p_event);
  /// Notes a reading of a mouse button (a Mouse::Button) taken at step; only a
  /// reading that differs from the previous one of that button is written (all
  /// buttons start up).
  void recordButton(int step, int button, bool down);
  /// Writes that the window was closed at step.
  void recordClose(int step);
  /// Writes the number of search steps the path manager ran at step; 0 writes nothing.
  void recordPath(int step, int count);
  /// Writes that a network event was delivered at step.
  void recordNetwork(int step);
  /// Closes the file; nothing more is written.
  void stop();

 private:
  Recorder();
  ~Recorder();
  // Writes and flushes one line; on failure logs once and stops recording.
  void write(const std::string& line);

  std::FILE* p_file;
  std::string path;
  int run;
  bool button_down[3];
};

}  // namespace zp

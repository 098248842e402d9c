/*
 * Plays a loaded recording back into the game loop through one process-wide instance. load or
 * loadText parses a recording into file, and check compares its cell grid and frame time with the
 * game's. During play, beginRun matches each RUN entry and replayStep delivers the step's
 * keyboard, mouse and text entries as events. isButtonDown and takePathSteps consume the button
 * readings and path entries that live code asks for, and endRun checks that the run ended where
 * recorded. One cursor walks file.entries in order across all of these, and any mismatch calls
 * stop.
 */
#include <zephel/input/Replayer.h>

#include <fstream>
#include <sstream>

#include <zephel/core/LoopState.h>
#include <zephel/core/utility.h>
#include <zephel/core/LogManager.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventText.h>
#include <zephel/input/InputManager.h>
#include <zephel/geometry/Vector.h>

namespace zp {

Replayer::Replayer()
    : file(), path(), warning(), loaded(false), stopped(false), cursor(0), run(0), button_down{false, false, false} {}

Replayer& Replayer::getInstance() {
  static Replayer instance;
  return instance;
}

// Returns to the not-loaded state. load and loadText call it first, so a failed load leaves no
// earlier recording in place.
void Replayer::reset() {
  file = ReplayFile();
  path.clear();
  warning.clear();
  loaded = false;
  stopped = false;
  cursor = 0;
  run = 0;
  for (bool& down : button_down) down = false;
}

// Reads the whole file as bytes and hands it to loadText. Returns 0 on success, or -1 with error
// set.
int Replayer::load(const std::string& new_path, std::string& error) {
  std::ifstream in(new_path, std::ios::binary);
  if (!in.is_open()) {
    reset();
    error = "cannot open replay file '" + new_path + "'";
    return -1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return loadText(text.str(), new_path, error);
}

// On a parse failure the half-filled file and any warning are discarded, so isLoaded stays false
// and the error is the path followed by the parser's reason. A successful parse may still leave a
// warning, which is kept with the path in front.
int Replayer::loadText(const std::string& text, const std::string& new_path, std::string& error) {
  reset();
  std::string what;
  if (!file.parse(text, what, warning)) {
    file = ReplayFile();
    warning.clear();
    error = "'" + new_path + "' " + what;
    return -1;
  }
  if (!warning.empty()) warning = "'" + new_path + "' " + warning;
  path = new_path;
  loaded = true;
  error.clear();
  return 0;
}

std::string Replayer::getWarning() const { return warning; }

// Logs nothing when no recording is loaded. An engine version mismatch is only logged and does not
// stop the replay.
void Replayer::writeToLog() const {
  if (!loaded) return;
  LogManager& log_manager = LogManager::getInstance();
  if (!warning.empty()) log_manager.writeLog("Replayer::load(): Warning! %s.", warning.c_str());
  const std::string version = engineVersion();
  if (file.engine_version != version)
    log_manager.writeLog(
        "Replayer::load(): Warning! Recorded with engine version %s, replayed with %s: the game may not come out the "
        "same.",
        file.engine_version.c_str(), version.c_str());
  log_manager.writeLog(
      "Replayer::load(): Replaying '%s': seed %d, %d x %d cells, frame time %d ms, %d runs, %d entries.", path.c_str(),
      file.seed, file.columns, file.rows, file.frame_time, static_cast<int>(file.run_ends.size()),
      static_cast<int>(file.entries.size()));
}

bool Replayer::isLoaded() const { return loaded; }

bool Replayer::isStopped() const { return stopped; }

const ReplayFile& Replayer::getFile() const { return file; }

// Returns 0 when nothing is loaded. A recording made with another cell grid or frame time is
// refused with -1.
int Replayer::check(int columns, int rows, int frame_time) const {
  if (!loaded) return 0;
  LogManager& log_manager = LogManager::getInstance();
  if (columns != file.columns || rows != file.rows) {
    log_manager.writeLog(
        "Replayer::check(): Error! The recording's window is %d x %d cells; its configuration gives %d x %d here. "
        "Cannot replay.",
        file.columns, file.rows, columns, rows);
    return -1;
  }
  if (frame_time != file.frame_time) {
    log_manager.writeLog(
        "Replayer::check(): Error! The recording's frame time is %d ms; its configuration gives %d ms here. Cannot "
        "replay.",
        file.frame_time, frame_time);
    return -1;
  }
  return 0;
}

// RUN entries never count, so every loop that walks with atStep halts at a run boundary and leaves
// that entry to beginRun.
bool Replayer::atStep(int step) const {
  if (cursor >= file.entries.size()) return false;
  const ReplayEntry& entry = file.entries[cursor];
  return entry.kind != ReplayEntry::RUN && entry.run == run && entry.step == step;
}

// Game over is set on every call, but only the first reason is logged.
void Replayer::stop(const std::string& why) {
  LoopState::getInstance().setGameOver(true);
  if (stopped) return;
  stopped = true;
  LogManager::getInstance().writeLog("Replayer::stop(): %s Replay stopped.", why.c_str());
}

// run is updated even when nothing is loaded or the replay has stopped, so the other methods keep
// the loop's run number. Otherwise the cursor must sit on the RUN entry for exactly this run; any
// other entry, or the end of the entries, stops the replay.
void Replayer::beginRun(int new_run) {
  run = new_run;
  if (!loaded || stopped) return;
  if (cursor < file.entries.size() && file.entries[cursor].kind == ReplayEntry::RUN &&
      file.entries[cursor].run == new_run) {
    cursor++;
    return;
  }
  stop("Run " + std::to_string(new_run) + " of the game loop began, but the recording has no run " +
       std::to_string(new_run) + ": the game no longer follows it.");
}

void Replayer::replayStep(int step) {
  if (!loaded) return;
  if (stopped) {
    LoopState::getInstance().setGameOver(true);
    return;
  }
  // run - 1 is used only after run >= 1 is checked, and a negative recorded end skips this check.
  // Example: with run_ends {40, 55}, run 2 reaching step 56 stops the replay.
  const size_t index = static_cast<size_t>(run - 1);
  if (run >= 1 && index < file.run_ends.size() && file.run_ends[index] >= 0 && step > file.run_ends[index]) {
    stop("Run " + std::to_string(run) + " went on past step " + std::to_string(file.run_ends[index]) +
         ", where the recorded run ended: the game no longer follows the recording.");
    return;
  }
  // An entry of this run left from an earlier step was never reached. Example: the cursor holds
  // step 3 while the game is at step 5.
  if (cursor < file.entries.size()) {
    const ReplayEntry& next = file.entries[cursor];
    if (next.kind != ReplayEntry::RUN && next.run == run && next.step < step) {
      stop("Line " + std::to_string(next.line) + " of the recording (run " + std::to_string(run) + ", step " +
           std::to_string(next.step) +
           ") was not reached in its step: its entries are not in the order the engine "
           "writes them.");
      return;
    }
  }

  InputManager& input_manager = InputManager::getInstance();
  // The entry is read afresh at each turn because a handler of the event just delivered may
  // already have moved the cursor through isButtonDown.
  while (atStep(step)) {
    const ReplayEntry& entry = file.entries[cursor];
    switch (entry.kind) {
      case ReplayEntry::KEYBOARD: {
        EventKeyboard keyboard_event;
        keyboard_event.setKeyboardAction(entry.action);
        keyboard_event.setKey(entry.key);
        // Past the entry before delivering: a handler may read a button,
        // whose recorded reading is the next entry.
        cursor++;
        input_manager.deliver(&keyboard_event);
        break;
      }
      case ReplayEntry::MOUSE: {
        EventMouse mouse_event;
        mouse_event.setMouseAction(entry.action);
        mouse_event.setMouseButton(entry.button);
        mouse_event.setMousePosition(Vector(entry.x, entry.y));
        cursor++;
        input_manager.deliver(&mouse_event);
        break;
      }
      case ReplayEntry::TEXT: {
        EventText text_event(entry.code_point);
        cursor++;
        input_manager.deliver(&text_event);
        break;
      }
      // Applies a reading that no handler consumed first, so button_down keeps pace with the
      // recording.
      case ReplayEntry::BUTTON:
        if (entry.button >= 0 && entry.button < 3) button_down[entry.button] = entry.down;
        cursor++;
        break;
      case ReplayEntry::CLOSE:
        cursor++;
        // As with the window: closing ends the pass's input.
        input_manager.deliverClose();
        return;
      // The cursor stays on this entry; after the stop, later passes return at once.
      case ReplayEntry::NETWORK:
        stop("The recording has a network event at run " + std::to_string(run) + ", step " + std::to_string(step) +
             ", which a replay cannot deliver.");
        return;
      case ReplayEntry::PATH:
      case ReplayEntry::RUN:
        // The path finder's share comes at the end of the pass.
        return;
    }
  }
}

// Consumes the BUTTON entries at the cursor for this step, then answers from the recorded states,
// never from the live mouse. A button outside 0 to 2 reads false.
bool Replayer::isButtonDown(int step, int button) {
  while (atStep(step) && file.entries[cursor].kind == ReplayEntry::BUTTON) {
    const ReplayEntry& entry = file.entries[cursor];
    if (entry.button >= 0 && entry.button < 3) button_down[entry.button] = entry.down;
    cursor++;
  }
  return button >= 0 && button < 3 && button_down[button];
}

// Returns 0 when nothing is loaded or the replay has stopped. Example: PATH 3, BUTTON, PATH 2 at
// this step return 5, with the button reading applied.
int Replayer::takePathSteps(int step) {
  if (!loaded || stopped) return 0;
  int count = 0;
  while (atStep(step) &&
         (file.entries[cursor].kind == ReplayEntry::PATH || file.entries[cursor].kind == ReplayEntry::BUTTON)) {
    const ReplayEntry& entry = file.entries[cursor];
    if (entry.kind == ReplayEntry::PATH)
      count += entry.count;
    else if (entry.button >= 0 && entry.button < 3)
      button_down[entry.button] = entry.down;
    cursor++;
  }
  // A recording cut short (the game crashed or was killed) ends with its last
  // entry: the replay goes as far and ends with this pass.
  if (!file.has_end && cursor >= file.entries.size()) {
    // Names the step of the last entry, or 0 for an empty recording.
    const int last_step = file.entries.empty() ? 0 : file.entries.back().step;
    stop("The recording ends at run " + std::to_string(run) + ", step " + std::to_string(last_step) +
         ", cut short before its game ended.");
  }
  return count;
}

// The cursor must have reached the next RUN entry or the end, and the run must have ended at its
// recorded step. Run 0, or a run past run_ends, is compared against -1. Completion is logged only
// once every entry has been used.
void Replayer::endRun(int last_step) {
  if (!loaded || stopped) return;
  const std::string which = "Run " + std::to_string(run) + " ended at step " + std::to_string(last_step);
  if (cursor < file.entries.size() && file.entries[cursor].kind != ReplayEntry::RUN) {
    const ReplayEntry& next = file.entries[cursor];
    stop(which + ", before the recording's line " + std::to_string(next.line) + " (step " + std::to_string(next.step) +
         "): the game no longer follows the recording.");
    return;
  }
  const size_t index = static_cast<size_t>(run - 1);
  const int recorded = run >= 1 && index < file.run_ends.size() ? file.run_ends[index] : -1;
  if (recorded != last_step) {
    stop(which + "; the recorded run ended at step " + std::to_string(recorded) +
         ": the game no longer follows the recording.");
    return;
  }
  if (cursor >= file.entries.size())
    LogManager::getInstance().writeLog(
        "Replayer::endRun(): Replay complete: the game ended at run %d, step %d, as recorded.", run, last_step);
}

}  // namespace zp

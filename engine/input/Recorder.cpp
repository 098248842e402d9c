/*
 * Writes a replay file as the game runs. start writes the header; then beginRun, each record call
 * and endRun append one line, formatted by ReplayFile and tagged with the step passed in. Any
 * failed write closes the file, after which isRecording is false and every later call writes
 * nothing.
 */
#include <zephel/input/Recorder.h>

#include <zephel/core/LogManager.h>
#include <zephel/core/Event.h>

namespace zp {

// button_down keeps the last written state of buttons 0 to 2, the indices ReplayFile names left,
// right and middle.
Recorder::Recorder() : p_file(nullptr), path(), run(0), button_down{false, false, false} {}

Recorder::~Recorder() { stop(); }

Recorder& Recorder::getInstance() {
  static Recorder instance;
  return instance;
}

int Recorder::start(const std::string& new_path, const ReplayFile& header) {
  // Any earlier recording is closed first, and the run number and button states start fresh for
  // the new file.
  stop();
  run = 0;
  for (bool& down : button_down) down = false;
  p_file = std::fopen(new_path.c_str(), "w");
  if (p_file == nullptr) {
    LogManager::getInstance().writeLog(
        "Recorder::start(): Error! Cannot write replay file '%s'. The game is not recorded.", new_path.c_str());
    return -1;
  }
  path = new_path;
  write(header.formatHeader());
  // The header write may have failed, and write then closed the file.
  if (p_file == nullptr) return -1;
  LogManager::getInstance().writeLog("Recorder::start(): Recording the game to '%s'.", path.c_str());
  return 0;
}

bool Recorder::isRecording() const { return p_file != nullptr; }

std::string Recorder::getPath() const { return path; }

void Recorder::write(const std::string& line) {
  if (p_file == nullptr) return;
  // Each line is flushed as soon as it is written, so if the game stops abruptly only the last
  // line can be cut short, which ReplayFile::parse drops with a warning.
  if (std::fputs(line.c_str(), p_file) < 0 || std::fflush(p_file) != 0) {
    LogManager::getInstance().writeLog("Recorder::write(): Error! Writing to '%s' failed. Recording stopped.",
                                       path.c_str());
    stop();
  }
}

void Recorder::beginRun(int new_run) {
  run = new_run;
  ReplayEntry entry;
  entry.kind = ReplayEntry::RUN;
  entry.run = run;
  write(ReplayFile::formatEntry(entry));
}

void Recorder::endRun(int step) { write(ReplayFile::formatEnd(run, step)); }

void Recorder::recordEvent(int step, const Event* p_event) {
  ReplayEntry entry;
  if (ReplayFile::entryFor(p_event, step, entry)) write(ReplayFile::formatEntry(entry));
}

void Recorder::recordButton(int step, int button, bool down) {
  // Only changes are written: with left held across passes, the first query writes "12 button left
  // down" and later ones write nothing until it is released.
  if (button < 0 || button > 2 || button_down[button] == down) return;
  button_down[button] = down;
  ReplayEntry entry;
  entry.kind = ReplayEntry::BUTTON;
  entry.step = step;
  entry.button = button;
  entry.down = down;
  write(ReplayFile::formatEntry(entry));
}

void Recorder::recordClose(int step) {
  ReplayEntry entry;
  entry.kind = ReplayEntry::CLOSE;
  entry.step = step;
  write(ReplayFile::formatEntry(entry));
}

void Recorder::recordPath(int step, int count) {
  // A count of 0 or below writes nothing.
  if (count <= 0) return;
  ReplayEntry entry;
  entry.kind = ReplayEntry::PATH;
  entry.step = step;
  entry.count = count;
  write(ReplayFile::formatEntry(entry));
}

void Recorder::recordNetwork(int step) {
  ReplayEntry entry;
  entry.kind = ReplayEntry::NETWORK;
  entry.step = step;
  write(ReplayFile::formatEntry(entry));
}

void Recorder::stop() {
  if (p_file != nullptr) std::fclose(p_file);
  p_file = nullptr;
}

}  // namespace zp

// Feeds arbitrary text to the replay file reader, then checks what it promises
// of a file it accepts: runs numbered 1, 2, 3 in order, steps that never go
// back within a run, and every entry written out again reads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <zephel/input/ReplayFile.h>

namespace {

// Aborts on a failed condition, so the fuzzer records the input as a crash and the message on
// stderr says which promise broke.
void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "ReplayFileFuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zp::ReplayFile file;
  std::string error, warning;
  if (!file.parse(text, error, warning)) {
    // A rejected file must still say where it went wrong: its error starts with "line ".
    check(error.compare(0, 5, "line ") == 0, "an error that names no line");
    return 0;
  }
  check(error.empty(), "an accepted file with an error");

  // The text is rebuilt from the parsed file: the header, then each entry in order, with each
  // run's end placed before the next run begins.
  zp::ReplayFile header = file;
  std::string again = header.formatHeader();
  // The last run number and step seen; starting at zero, the first RUN entry must be run 1 and its
  // steps start from 0.
  int run = 0;
  int step = 0;
  for (const zp::ReplayEntry& entry : file.entries) {
    if (entry.kind == zp::ReplayEntry::RUN) {
      check(entry.run == run + 1, "runs out of order");
      // At the second RUN entry, run is 1 and run_ends[0] is run 1's end; a negative end is not
      // written.
      if (run > 0 && file.run_ends[static_cast<size_t>(run - 1)] >= 0)
        again += zp::ReplayFile::formatEnd(run, file.run_ends[static_cast<size_t>(run - 1)]);
      run = entry.run;
      step = 0;
    } else {
      check(entry.run == run, "an entry of another run");
      check(entry.step >= step, "a step that goes back");
      step = entry.step;
    }
    again += zp::ReplayFile::formatEntry(entry);
  }
  check(file.run_ends.size() == static_cast<size_t>(run), "a run end for each run");
  // The last run has no following RUN entry, so its end is written after the loop.
  if (run > 0 && file.run_ends.back() >= 0) again += zp::ReplayFile::formatEnd(run, file.run_ends.back());

  zp::ReplayFile read;
  check(read.parse(again, error, warning), "a written file that does not read back");
  check(read.entries.size() == file.entries.size(), "entries lost on the way back");
  check(read.config_text == file.config_text, "the configuration changed on the way back");
  check(read.seed == file.seed && read.columns == file.columns && read.rows == file.rows, "the header changed");
  // Besides kind, run and step, only the fields of the entry's own kind are compared.
  for (size_t i = 0; i < read.entries.size(); i++) {
    const zp::ReplayEntry& a = file.entries[i];
    const zp::ReplayEntry& b = read.entries[i];
    check(a.kind == b.kind && a.run == b.run && a.step == b.step, "an entry changed on the way back");
    if (a.kind == zp::ReplayEntry::MOUSE) check(a.x == b.x && a.y == b.y, "a position changed on the way back");
    if (a.kind == zp::ReplayEntry::KEYBOARD) check(a.key == b.key && a.action == b.action, "a key changed");
    if (a.kind == zp::ReplayEntry::TEXT) check(a.code_point == b.code_point, "a character changed");
  }
  return 0;
}

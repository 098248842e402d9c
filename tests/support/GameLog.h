// Reading the log a game wrote, line by line, for tests and benchmarks that
// compare how two games went.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zp_test {

// One line of a game's log: the run of the game loop it was written in
// (counted by the loop's own starting line), its step and its message.
struct LogLine {
  int run;
  int step;
  std::string message;
  bool operator==(const LogLine& o) const { return run == o.run && step == o.step && message == o.message; }
};

inline std::ostream& operator<<(std::ostream& out, const LogLine& line) {
  return out << "run " << line.run << " step " << line.step << ": " << line.message;
}

// The lines of the log file; empty if it cannot be read. Lines not in the
// log's form (a sprite's header continued on the next line) are left out.
std::vector<LogLine> readGameLog(const std::string& path);

}  // namespace zp_test

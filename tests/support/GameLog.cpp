#include "GameLog.h"

#include <cstdlib>
#include <fstream>

namespace zp_test {

std::vector<LogLine> readGameLog(const std::string& path) {
  std::vector<LogLine> lines;
  std::ifstream in(path);
  std::string text;
  int run = 0;
  while (std::getline(in, text)) {
    // "HH:MM:SS " then the step right-aligned in four places (or wider), a space and the message.
    if (text.size() < 14) continue;
    const size_t digits = text.find_first_not_of(' ', 9);
    const size_t end = text.find(' ', digits);
    if (digits == std::string::npos || end == std::string::npos) continue;
    LogLine line{run, std::atoi(text.substr(digits, end - digits).c_str()), text.substr(end + 1)};
    if (line.message == "GameManager::run(): starting game loop") line.run = ++run;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace zp_test

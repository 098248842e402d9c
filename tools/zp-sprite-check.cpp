// Checks sprite files with the engine's own loader, for people who draw them:
//   zp-sprite-check FILE...
// Prints the loader's messages for each file, a warning for each header line
// the loader does not use (a misspelt key, such as "colour") and for each
// palette letter that no colour layer uses, and one verdict line per file;
// exits 0 only when every file loaded.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <zephel/core/LogManager.h>
#include <zephel/resources/ResourceManager.h>

namespace {

// A log line without its time and step count: "HH:MM:SS" (or "(time error)"),
// a space, the count right-aligned in four places or more, a space.
std::string message(const std::string& line) {
  const std::string time_error = "(time error) ";
  size_t i = line.compare(0, time_error.size(), time_error) == 0 ? time_error.size() : 9;
  if (i > line.size()) return line;
  while (i < line.size() && line[i] == ' ') i++;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') i++;
  if (i < line.size() && line[i] == ' ') i++;
  return line.substr(i);
}

// The file line numbers of the header lines that read exactly as given, in
// order, each line taken once.
std::vector<int> headerLineNumbers(const std::string& path, const std::vector<std::string>& texts) {
  std::vector<int> numbers(texts.size(), 0);
  std::ifstream in(path, std::ios::binary);
  std::string line;
  int number = 0;
  bool in_header = false;
  while (std::getline(in, line)) {
    number++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string tag = line.substr(0, line.find_last_not_of(" \t") + 1);
    if (tag == "<HEADER>") in_header = true;
    if (tag == "</HEADER>") break;
    if (!in_header) continue;
    for (size_t i = 0; i < texts.size(); i++) {
      if (numbers[i] == 0 && texts[i] == line) {
        numbers[i] = number;
        break;
      }
    }
  }
  return numbers;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zp-sprite-check FILE...\n");
    return 2;
  }
  // The resource manager holds sound and music players too, which would open
  // the audio device and complain on machines without one; sprites need none.
  setenv("ALSOFT_DRIVERS", "null", 1);
  // The loader writes to the engine's log; point it at a file of our own and
  // hand on what each load wrote.
  std::error_code ec;
  const std::filesystem::path log_path =
      std::filesystem::temp_directory_path(ec) / ("zp-sprite-check-" + std::to_string(std::random_device()()) + ".log");
  setenv("ZEPHEL_LOG", log_path.c_str(), 1);
  zp::LogManager& log_manager = zp::LogManager::getInstance();
  if (log_manager.startUp() != 0) {
    std::fprintf(stderr, "zp-sprite-check: cannot write the log file %s\n", log_path.c_str());
    return 2;
  }
  log_manager.setFlush(true);
  // The loader lists the header lines it did not use at level 1.
  log_manager.setLogLevel(1);

  std::ifstream log_in(log_path, std::ios::binary);
  zp::ResourceManager& resource_manager = zp::ResourceManager::getInstance();
  int failed = 0;
  for (int i = 1; i < argc; i++) {
    // A fresh manager per file, so that any number of files can be checked.
    resource_manager.startUp();
    const bool loaded = resource_manager.loadSprite(argv[i], argv[i]) == 0;
    resource_manager.shutDown();

    std::string line;
    const std::string opened = "RM::loadSprite(): Opened file '" + std::string(argv[i]) + "'.";
    bool in_unused = false;
    std::vector<std::string> unused;
    std::vector<std::string> palette_warnings;
    const std::string unused_letter = "RM::loadSprite(): Warning! Palette letter '";
    while (std::getline(log_in, line)) {
      const std::string text = message(line);
      if (text == opened) continue;
      // "...letter 'x' (line N) is used in no layer.": the letter and the line.
      int letter_line = 0;
      char letter = 0;
      if (text.compare(0, unused_letter.size(), unused_letter) == 0 &&
          std::sscanf(text.c_str() + unused_letter.size(), "%c' (line %d)", &letter, &letter_line) == 2)
        palette_warnings.push_back(std::string(argv[i]) + ":" + std::to_string(letter_line) +
                                   ": warning: palette letter '" + letter + "' is used in no colour layer");
      // The unused lines follow their heading, each as a tab and the line quoted.
      if (in_unused && text.size() >= 3 && text[0] == '\t' && text[1] == '\'' && text.back() == '\'')
        unused.push_back(text.substr(2, text.size() - 3));
      else
        in_unused = text == "RM::loadSprite(): Warning! Unused HEADER lines:";
      std::printf("%s\n", text.c_str());
    }
    log_in.clear();
    const std::vector<int> numbers = headerLineNumbers(argv[i], unused);
    for (size_t k = 0; k < unused.size(); k++)
      std::printf("%s:%d: warning: '%s' has no header key the loader knows; the line is ignored\n", argv[i],
                  numbers[k], unused[k].c_str());
    for (const std::string& warning : palette_warnings) std::printf("%s\n", warning.c_str());
    const size_t warnings = unused.size() + palette_warnings.size();
    if (!loaded)
      std::printf("%s: FAILED\n", argv[i]);
    else if (warnings == 0)
      std::printf("%s: ok\n", argv[i]);
    else
      std::printf("%s: ok, %d warning%s\n", argv[i], static_cast<int>(warnings), warnings == 1 ? "" : "s");
    if (!loaded) failed++;
  }
  std::fflush(stdout);

  log_manager.shutDown();
  std::filesystem::remove(log_path, ec);
  return failed == 0 ? 0 : 1;
}

// Checks sprite files with the engine's own loader, for people who draw them:
//   zp-sprite-check FILE...
// Prints the loader's messages for each file and one verdict line per file;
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

  std::ifstream log_in(log_path, std::ios::binary);
  zp::ResourceManager& resource_manager = zp::ResourceManager::getInstance();
  int failed = 0;
  for (int i = 1; i < argc; i++) {
    // A fresh manager per file, so that any number of files can be checked.
    resource_manager.startUp();
    const bool loaded = resource_manager.loadSprite(argv[i], argv[i]) == 0;
    resource_manager.shutDown();

    std::string line;
    while (std::getline(log_in, line)) std::printf("%s\n", message(line).c_str());
    log_in.clear();
    std::printf("%s: %s\n", argv[i], loaded ? "ok" : "FAILED");
    if (!loaded) failed++;
  }
  std::fflush(stdout);

  log_manager.shutDown();
  std::filesystem::remove(log_path, ec);
  return failed == 0 ? 0 : 1;
}

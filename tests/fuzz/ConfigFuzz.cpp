// Feeds arbitrary text to the attribute-text reader and to the configuration
// reader (as the file named by ZEPHEL_CONFIG), then checks what the reader
// promises: a found value is never empty-keyed, holds no white space, comma or
// colon, and the cache answers the same as a fresh parse.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <zephel/core/Config.h>
#include <zephel/core/LogManager.h>
#include <zephel/core/utility.h>

namespace {

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "ConfigFuzz: %s\n", what);
    std::abort();
  }
}

void checkValue(const std::string& value) {
  for (char c : value) {
    check(!std::isspace(static_cast<unsigned char>(c)), "white space in a value");
    check(c != ',' && c != ':', "separator in a value");
  }
}

std::string configPath() {
  static std::string path = [] {
    char pattern[] = "/tmp/zp-config-fuzz-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    return std::string(pattern);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);

  // The key to look for: the text up to its first colon, as a writer would name it.
  std::string key = text.substr(0, text.find(':'));
  std::string fresh = zp::match(text, key);
  checkValue(fresh);
  check(zp::match(text, "") == "", "the empty key matched");
  check(zp::match("", key) == fresh, "the cache answered differently");

  FILE* f = std::fopen(configPath().c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  setenv("ZEPHEL_CONFIG", configPath().c_str(), 1);
  zp::Config& config = zp::Config::getInstance();
  config.reset();
  config.loadConfig("");
  int color = config.getWindowBackgroundColor();
  check(color >= 0 && color <= 7, "background colour outside the table");
  check(config.getWindowStyle() == 5 || config.getWindowStyle() == 8, "unknown window style");
  return 0;
}

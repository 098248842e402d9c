// Replays a fuzz target's corpus without libFuzzer: every file named on the
// command line (directories are walked) is fed once to the target.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// The target's entry point, defined by the fuzz target file that is linked with this driver.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Returns 1 only when the file cannot be opened. The target's return value is ignored, so a failed
// check shows up as the target aborting the whole run rather than as a counted failure.
int replayFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "replay: cannot open %s\n", path.c_str());
    return 1;
  }
  // The extra parentheses around the first iterator stop this from parsing as a function
  // declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int failures = 0;
  int count = 0;
  for (int i = 1; i < argc; i++) {
    std::filesystem::path arg(argv[i]);
    std::error_code ec;
    // With the error code, a missing path gives false instead of throwing, so it goes to
    // replayFile, which reports it and counts one failure.
    if (std::filesystem::is_directory(arg, ec)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(arg))
        if (entry.is_regular_file()) files.push_back(entry.path());
      // Directory iteration order is unspecified, so sorting makes every run feed the files in the
      // same order.
      std::sort(files.begin(), files.end());
      for (const auto& f : files) {
        failures += replayFile(f);
        count++;
      }
    } else {
      failures += replayFile(arg);
      count++;
    }
  }
  std::printf("replayed %d inputs\n", count);
  // Exits with failure so that an empty or mistyped corpus path cannot pass as a clean replay.
  if (count == 0) {
    std::fprintf(stderr, "replay: no inputs found\n");
    return 1;
  }
  return failures == 0 ? 0 : 1;
}

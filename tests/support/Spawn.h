// Starting the real game and private X servers from tests and benchmarks.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zp_test {

// Runs args in dir (if not empty) with env added, and without the engine's two
// environment variables, so the program reads and writes its own files there.
// With stderr_path, the program's standard error goes to that file.
pid_t spawn(const std::vector<std::string>& args, const std::string& dir, const std::vector<std::string>& env,
            const std::string& stderr_path = "");

// Runs the game of this build ($ZP_BINARY_DIR/zephel) in dir with env added;
// -1 if the tests were not told where the build is. It inherits the test's
// environment, leak suppressions among it. A sanitizer build names in
// ZP_GAME_PRELOAD what to preload for the leak check at the game's exit: the
// sanitizer's runtime, which must come first, and a library that keeps the GL
// driver loaded so that the driver's own blocks can be suppressed by name.
pid_t spawnGame(const std::string& dir, std::vector<std::string> env, const std::string& stderr_path = "");

// How a private X server ends.
enum class XvfbEnd {
  WHEN_KILLED,       // it lives until the caller stops it
  WITH_LAST_CLIENT,  // it ends by itself when its last client leaves
};

// Starts an Xvfb of 1280 x 1024 on a free display number; its name (":N"), or
// empty if the server did not come up within 20 s. The server's pid goes to
// *p_pid (or -1) so the caller can stop it.
// extra: more of Xvfb's options (e.g. "-dpi", "192").
std::string startXvfb(pid_t* p_pid, XvfbEnd end = XvfbEnd::WHEN_KILLED, const std::vector<std::string>& extra = {});

// Runs xdotool with these arguments on the named X display; its standard output.
std::string xdotool(const std::string& display_name, const std::string& args);

}  // namespace zp_test

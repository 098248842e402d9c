// Starting the real game and a private X server from tests and benchmarks.
// Header-only, so that the benchmarks, which do not link the test support
// library, can use it too.
#pragma once

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace zp_test {

// Runs args in dir (if not empty) with env added, and without the engine's two
// environment variables, so the program reads and writes its own files there.
inline pid_t spawn(const std::vector<std::string>& args, const std::string& dir,
                   const std::vector<std::string>& env) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    unsetenv("ZEPHEL_CONFIG");
    unsetenv("ZEPHEL_LOG");
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Runs the game of this build ($ZP_BINARY_DIR/zephel) in dir with env added;
// -1 if the tests were not told where the build is. It inherits the test's
// environment, leak suppressions among it. A sanitizer build names in
// ZP_GAME_PRELOAD what to preload for the leak check at the game's exit: the
// sanitizer's runtime, which must come first, and a library that keeps the GL
// driver loaded so that the driver's own blocks can be suppressed by name.
inline pid_t spawnGame(const std::string& dir, std::vector<std::string> env) {
  const char* binary_dir = std::getenv("ZP_BINARY_DIR");
  if (binary_dir == nullptr) return -1;
  const char* preload = std::getenv("ZP_GAME_PRELOAD");
  if (preload != nullptr && *preload != '\0') env.push_back(std::string("LD_PRELOAD=") + preload);
  return spawn({std::string(binary_dir) + "/zephel"}, dir, env);
}

// Starts an Xvfb of 1280 x 1024 on a free display number; its name (":N"), or
// empty if the server did not come up within 20 s. The server's pid goes to
// *p_pid (or -1) so the caller can stop it.
inline std::string startXvfb(pid_t* p_pid) {
  *p_pid = -1;
  int fds[2];
  if (pipe(fds) != 0) return "";
  *p_pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                  "-noreset"},
                 "", {});
  close(fds[1]);
  // Xvfb writes its display number, then a line end, once it accepts clients.
  std::string number;
  pollfd p = {fds[0], POLLIN, 0};
  char c;
  while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  return number.empty() ? "" : ":" + number;
}

// Runs xdotool with these arguments on the named X display; its standard output.
inline std::string xdotool(const std::string& display_name, const std::string& args) {
  const std::string command = "DISPLAY=" + display_name + " xdotool " + args + " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
    pclose(p);
  }
  return out;
}

}  // namespace zp_test

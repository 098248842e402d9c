/*
 * Starts child processes for end-to-end tests. spawn forks and execs with a working directory,
 * extra environment and a stderr file. spawnGame runs the built game binary, with an optional
 * preload. startXvfb starts a virtual X server and waits for its display number. xdotool runs that
 * tool against a display and returns its output.
 */
#include "Spawn.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace zp_test {

pid_t spawn(const std::vector<std::string>& args, const std::string& dir, const std::vector<std::string>& env,
            const std::string& stderr_path) {
  pid_t pid = fork();
  if (pid == 0) {
    // Exit code 127 tells the parent the child failed before exec.
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    if (!stderr_path.empty() && std::freopen(stderr_path.c_str(), "w", stderr) == nullptr) _exit(127);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    // Unset after the caller's env is applied, so these two can never reach the child, even
    // through env.
    unsetenv("ZEPHEL_CONFIG");
    unsetenv("ZEPHEL_LOG");
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execvp searches PATH when argv[0] has no slash.
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // If fork fails, -1 reaches the caller.
  return pid;
}

// env is taken by value, so the preload entry never changes the caller's list.
pid_t spawnGame(const std::string& dir, std::vector<std::string> env, const std::string& stderr_path) {
  const char* binary_dir = std::getenv("ZP_BINARY_DIR");
  if (binary_dir == nullptr) return -1;
  const char* preload = std::getenv("ZP_GAME_PRELOAD");
  // An empty ZP_GAME_PRELOAD counts as unset.
  if (preload != nullptr && *preload != '\0') env.push_back(std::string("LD_PRELOAD=") + preload);
  return spawn({std::string(binary_dir) + "/zephel"}, dir, env, stderr_path);
}

std::string startXvfb(pid_t* p_pid, XvfbEnd end, const std::vector<std::string>& extra) {
  *p_pid = -1;
  int fds[2];
  if (pipe(fds) != 0) return "";
  // -displayfd makes Xvfb write its display number to fds[1]; -terminate ends it with its last
  // client, while -noreset keeps it running.
  std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp", end == XvfbEnd::WITH_LAST_CLIENT ? "-terminate" : "-noreset"};
  args.insert(args.end(), extra.begin(), extra.end());
  *p_pid = spawn(args, "", {});
  // The parent's write end is closed so that, if Xvfb exits, read sees end of file and the loop
  // stops.
  close(fds[1]);
  // Xvfb writes its display number, then a line end, once it accepts clients.
  std::string number;
  // Waits up to 20 seconds in polls of 100 ms each.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p = {fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  // Without a display number, Xvfb is killed and reaped, and the pid goes back to -1.
  if (number.empty() && *p_pid > 0) {
    kill(*p_pid, SIGTERM);
    waitpid(*p_pid, nullptr, 0);
    *p_pid = -1;
  }
  // A number "99" becomes ":99".
  return number.empty() ? "" : ":" + number;
}

std::string xdotool(const std::string& display_name, const std::string& args) {
  // args goes into the shell command as given, and the tool's stderr is discarded.
  const std::string command = "DISPLAY=" + display_name + " xdotool " + args + " 2>/dev/null";
  std::string out;
  // If popen fails, the result is empty.
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
    pclose(p);
  }
  return out;
}

}  // namespace zp_test

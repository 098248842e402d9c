// Two minutes of play by the real program, on a virtual X display of its own,
// driven with real X input: xdotool finds and focuses the window, then the
// keys, the pointer and its button go through XTest from this process, as a
// player's would, with no process started per action. Items are carried from
// the bins to the bag over and over, games lost and started again; then the
// window is closed as a window manager closes it, and the program stops. The
// game loop must keep its frame all the while: the loop statistics that the
// program writes at shut-down may count no pass longer than the frame time.
// Prints those statistics, the orders judged and the "Can't keep up!" lines
// (each with the lines logged just before it); exits with 1 on an overrun.
// ZP_GAME_SECONDS shortens or lengthens the play (default 120).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "Spawn.h"

// Xlib's macros would clash with the names above, so it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Cell {
  float x, y;
};
// Where the start screen puts the bins and the bag (default geometry).
const Cell BINS[7] = {{21.5f, 15.5f}, {40, 15.5f}, {58.5f, 15.5f}, {12.5f, 20.5f},
                      {31, 20.5f},    {49, 20.5f}, {67.5f, 20.5f}};
const Cell BAG = {40, 7};

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Play {
  std::string display_name;
  pid_t xvfb = -1;
  pid_t game = -1;
  std::string window;
  std::string game_dir;
  std::string log_path;

  Display* p_x = nullptr;

  ~Play() {
    if (p_x != nullptr) XCloseDisplay(p_x);
    if (game > 0) {
      kill(game, SIGKILL);
      waitpid(game, nullptr, 0);
    }
    if (xvfb > 0) {
      kill(xvfb, SIGTERM);
      waitpid(xvfb, nullptr, 0);
    }
    if (!game_dir.empty()) {
      std::error_code ignored;
      fs::remove_all(game_dir, ignored);
    }
  }

  std::string xdo(const std::string& args) const { return zp_test::xdotool(display_name, args); }

  // The pointer to a cell of the window (default geometry).
  void moveTo(Cell cell) const {
    Window child;
    int x = 0;
    int y = 0;
    XTranslateCoordinates(p_x, std::stoul(window), DefaultRootWindow(p_x), static_cast<int>(cell.x * 12.8f),
                          static_cast<int>(cell.y * 32), &x, &y, &child);
    XTestFakeMotionEvent(p_x, DefaultScreen(p_x), x, y, CurrentTime);
    XSync(p_x, False);
  }

  void tap(KeySym symbol) const {
    const unsigned int code = XKeysymToKeycode(p_x, symbol);
    XTestFakeKeyEvent(p_x, code, True, CurrentTime);
    XTestFakeKeyEvent(p_x, code, False, CurrentTime);
    XSync(p_x, False);
  }

  void button(bool down) const {
    XTestFakeButtonEvent(p_x, 1, down ? True : False, CurrentTime);
    XSync(p_x, False);
  }

  // Asks the window to close, as a window manager's close button does, and
  // waits for the program to stop. False if it had not stopped within 30 s.
  bool close() {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::stoul(window);
    event.xclient.message_type = XInternAtom(p_x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(p_x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(p_x, event.xclient.window, False, NoEventMask, &event);
    XSync(p_x, False);
    const auto give_up = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < give_up) {
      if (waitpid(game, nullptr, WNOHANG) == game) {
        game = -1;
        return true;
      }
      pause(100);
    }
    return false;
  }

  // The loop statistics the program writes at shut-down; false if absent.
  bool loopStatistics(long long* p_passes, double* p_mean_ms, long long* p_over, double* p_longest_ms) const {
    const std::string prefix = "GameManager::shutDown(): loop: ";
    std::ifstream in(log_path);
    std::string line;
    while (std::getline(in, line)) {
      const size_t at = line.find(prefix);
      if (at == std::string::npos) continue;
      return std::sscanf(line.c_str() + at + prefix.size(),
                         "%lld passes, mean period %lf ms, %lld over frame time, longest %lf ms", p_passes, p_mean_ms,
                         p_over, p_longest_ms) == 4;
    }
    return false;
  }

  // Lines of the log holding this text.
  int countLogged(const std::string& text) const {
    std::ifstream in(log_path);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
      if (line.find(text) != std::string::npos) n++;
    return n;
  }

  // Starts Xvfb and the program; empty on success, else what went wrong.
  std::string start(const std::string& run_dir, const std::string& dir) {
    display_name = zp_test::startXvfb(&xvfb);
    if (display_name.empty()) return "Xvfb did not start";

    game_dir = dir;
    fs::remove_all(game_dir);
    fs::copy(run_dir, game_dir, fs::copy_options::recursive);
    std::ofstream(game_dir + "/zp-config.txt", std::ios::trunc)
        << "window_horizontal_pixels:1024,\nwindow_vertical_pixels:768,\nwindow_horizontal_chars:80,\n"
        << "window_vertical_chars:24,\nframe_time:33,\nwindow_title:Zephel,\nfont_file:zp-font.ttf,\n"
        << "logfile:zephel.log,\n";
    log_path = game_dir + "/zephel.log";
    game = zp_test::spawn({run_dir + "/../zephel"}, game_dir, {"DISPLAY=" + display_name, "ALSOFT_DRIVERS=null"});
    const auto give_up = Clock::now() + std::chrono::seconds(60);
    while (xdo("search --name '^Zephel$'").empty()) {
      if (Clock::now() > give_up) return "no window";
      pause(200);
    }
    window = xdo("search --name '^Zephel$'");
    window = window.substr(0, window.find('\n'));
    xdo("windowfocus " + window);
    p_x = XOpenDisplay(display_name.c_str());
    if (p_x == nullptr) return "no connection to the X display";
    return "";
  }
};

bool overran = false;

void BM_TwoMinuteGame(benchmark::State& state) {
  const char* seconds_text = std::getenv("ZP_GAME_SECONDS");
  const int seconds = seconds_text != nullptr ? std::atoi(seconds_text) : 120;
  for (auto _ : state) {
    Play play;
    const std::string error = play.start(ZP_RUN_DIR, "/tmp/zp-two-minute-game-" + std::to_string(getpid()));
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      overran = true;
      return;
    }
    // Past the splash to the start screen.
    const std::string start_screen = "RM::loadSprite(): Loading sprite 'sprites/game-start.txt'.";
    const auto give_up = Clock::now() + std::chrono::seconds(60);
    while (play.countLogged(start_screen) == 0 && Clock::now() < give_up) {
      play.tap(XK_space);
      pause(500);
    }
    pause(1000);
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    int carried = 0;
    while (Clock::now() < end) {
      // P starts a game from the start screen and does nothing elsewhere.
      play.tap(XK_p);
      play.moveTo(BINS[carried % 7]);
      pause(150);
      play.button(true);
      pause(150);
      play.moveTo({(BINS[carried % 7].x + BAG.x) / 2, (BINS[carried % 7].y + BAG.y) / 2});
      pause(150);
      play.moveTo(BAG);
      pause(150);
      play.button(false);
      pause(150);
      carried++;
    }
    const bool stopped = play.close();
    long long passes = 0;
    double mean_ms = 0;
    long long over = 0;
    double longest_ms = 0;
    const bool have_statistics = stopped && play.loopStatistics(&passes, &mean_ms, &over, &longest_ms);
    const int cant_keep_up = play.countLogged("Can't keep up!");
    const int judged = play.countLogged("Order filled");
    const int lost = play.countLogged("You lost!");
    state.counters["carried"] = carried;
    state.counters["orders_judged"] = judged;
    state.counters["games_lost"] = lost;
    state.counters["cant_keep_up"] = cant_keep_up;
    state.counters["passes"] = static_cast<double>(passes);
    state.counters["over_frame_time"] = static_cast<double>(over);
    state.counters["longest_pass_ms"] = longest_ms;
    std::printf(
        "Two-minute game: %d seconds, %d carries, %d orders judged, %d games lost, %d \"Can't keep up!\" lines\n",
        seconds, carried, judged, lost, cant_keep_up);
    if (have_statistics)
      std::printf("  loop: %lld passes, mean period %.3f ms, %lld over frame time, longest %.3f ms\n", passes, mean_ms,
                  over, longest_ms);
    else if (!stopped)
      std::printf("  the program did not stop when its window was closed: no loop statistics\n");
    else
      std::printf("  the log has no loop statistics line\n");
    if (!have_statistics || over > 0 || cant_keep_up > 0 || judged == 0) {
      overran = true;
      // Each overrun with the lines logged just before it: what the pass did.
      std::ifstream in(play.log_path);
      std::string line;
      std::vector<std::string> before;
      while (std::getline(in, line)) {
        if (line.find("Can't keep up!") != std::string::npos) {
          for (const std::string& earlier : before) std::printf("    %s\n", earlier.c_str());
          std::printf("  %s\n", line.c_str());
        }
        before.push_back(line);
        if (before.size() > 4) before.erase(before.begin());
      }
      if (judged == 0) std::printf("  no order was judged: the game was not played\n");
    }
  }
}
BENCHMARK(BM_TwoMinuteGame)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  return overran ? 1 : 0;
}

// A two-minute game recorded and replayed. The real program is played on a
// virtual X display of its own with real X input (XTest), items carried from
// the bins to the bag over and over and games lost and started again, while it
// records itself; then the window is closed, and the recording is replayed
// with no display, headless, where the loop does not wait for the clock. The
// time measured is the replay's, from start to exit; the game's deciding log
// lines (orders, scores, sounds, music, game over) must come out at the same
// steps, or the program exits with 1. ZP_GAME_SECONDS shortens or lengthens
// the play (default 120).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "GameLog.h"
#include "Spawn.h"
#include "XInput.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Cell {
  float x, y;
};
// Where the start screen puts the bins and the bag (default geometry).
const Cell BINS[7] = {{21.5f, 15.5f}, {40, 15.5f}, {58.5f, 15.5f}, {12.5f, 20.5f},
                      {31, 20.5f},    {49, 20.5f}, {67.5f, 20.5f}};
const Cell BAG = {40, 7};

// The lines of a log that decide the game, with the run of the loop and the
// step each was written at ("2 1234 Order filled correctly...").
std::vector<std::string> decidingLines(const std::string& path) {
  const char* const relevant[] = {"Order filled", "Didn't fill order", "You lost!",     "Sound::play()",
                                  "Music::",      "RM::getSound(",     "RM::getSprite("};
  std::vector<std::string> result;
  for (const zp_test::LogLine& line : zp_test::readGameLog(path))
    for (const char* prefix : relevant)
      if (line.message.rfind(prefix, 0) == 0) {
        result.push_back(std::to_string(line.run) + " " + std::to_string(line.step) + " " + line.message);
        break;
      }
  return result;
}

int countLogged(const std::string& path, const std::string& text) {
  std::ifstream in(path);
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    if (line.find(text) != std::string::npos) n++;
  return n;
}

// Waits for a child to end; its exit status, or -1 after the time given.
int waitExit(pid_t pid, int seconds) {
  const auto give_up = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < give_up) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    pause(20);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

std::string copyRunDir(const std::string& name) {
  const std::string dir = "/tmp/zp-replay-bench-" + std::to_string(getpid()) + "-" + name;
  fs::remove_all(dir);
  fs::copy(ZP_RUN_DIR, dir, fs::copy_options::recursive);
  return dir;
}

bool failed = false;

void fail(benchmark::State& state, const std::string& why) {
  std::printf("  %s\n", why.c_str());
  state.SkipWithError(why.c_str());
  failed = true;
}

void BM_ReplayTwoMinuteGame(benchmark::State& state) {
  const char* seconds_text = std::getenv("ZP_GAME_SECONDS");
  const int seconds = seconds_text != nullptr ? std::atoi(seconds_text) : 120;
  const std::string program = std::string(ZP_RUN_DIR) + "/../zephel";
  for (auto _ : state) {
    const std::string error = zp_test::startPrivateXServer();
    if (!error.empty()) return fail(state, error);
    const std::string play_dir = copyRunDir("played");
    std::ofstream(play_dir + "/zp-config.txt", std::ios::trunc)
        << "window_horizontal_pixels:1024,\nwindow_vertical_pixels:768,\nwindow_horizontal_chars:80,\n"
        << "window_vertical_chars:24,\nframe_time:33,\nwindow_title:Zephel,\nfont_file:zp-font.ttf,\n"
        << "logfile:zephel.log,\nrandom_seed:0,\nlog_level:5,\n";
    const std::string play_log = play_dir + "/zephel.log";
    const auto played_from = Clock::now();
    pid_t game = zp_test::spawn({program}, play_dir, {"ALSOFT_DRIVERS=null", "ZEPHEL_RECORD=game.zpr"});
    std::string window;
    const auto no_window = Clock::now() + std::chrono::seconds(60);
    while (window.empty() && Clock::now() < no_window) {
      window = zp_test::xdotool(std::getenv("DISPLAY"), "search --name '^Zephel$'");
      pause(200);
    }
    if (window.empty()) {
      kill(game, SIGKILL);
      waitpid(game, nullptr, 0);
      return fail(state, "no window");
    }
    auto x = std::make_unique<zp_test::XInput>(std::stoul(window.substr(0, window.find('\n'))));
    x->focus();
    // Past the splash to the start screen, then two minutes of carrying.
    const std::string start_screen = "RM::loadSprite(): Loading sprite 'sprites/game-start.txt'.";
    for (int i = 0; i < 120 && countLogged(play_log, start_screen) == 0; i++) {
      x->tap("space");
      pause(500);
    }
    pause(1000);
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    int carried = 0;
    auto moveTo = [&](Cell cell) {
      x->moveTo(static_cast<int>(cell.x * 12.8f), static_cast<int>(cell.y * 32));
      x->settle(0);
    };
    while (Clock::now() < end) {
      // P starts a game from the start screen and does nothing elsewhere.
      x->tap("p");
      const Cell bin = BINS[carried % 7];
      moveTo(bin);
      pause(150);
      x->buttonDown(1);
      x->settle(0);
      pause(150);
      moveTo({(bin.x + BAG.x) / 2, (bin.y + BAG.y) / 2});
      pause(150);
      moveTo(BAG);
      pause(150);
      x->buttonUp(1);
      x->settle(0);
      pause(150);
      carried++;
    }
    x->requestClose();
    const int played_status = waitExit(game, 60);
    const double played_seconds = std::chrono::duration<double>(Clock::now() - played_from).count();
    x.reset();
    if (played_status != 0) return fail(state, "the played game did not end cleanly when its window was closed");

    const std::string replay_dir = copyRunDir("replayed");
    fs::remove(replay_dir + "/zp-config.txt");
    const auto replay_from = Clock::now();
    pid_t replay = zp_test::spawn({program}, replay_dir,
                                  {"ALSOFT_DRIVERS=null", "DISPLAY=", "ZEPHEL_REPLAY=" + play_dir + "/game.zpr"});
    const int replay_status = waitExit(replay, 600);
    const double replay_seconds = std::chrono::duration<double>(Clock::now() - replay_from).count();
    state.SetIterationTime(replay_seconds);

    const std::vector<std::string> played = decidingLines(play_log);
    const std::vector<std::string> replayed = decidingLines(replay_dir + "/zephel.log");
    std::error_code ignored;
    const auto recording_bytes = fs::file_size(play_dir + "/game.zpr", ignored);
    const int recording_lines = countLogged(play_dir + "/game.zpr", "");
    const int judged = countLogged(play_log, "Order filled");
    const int lost = countLogged(play_log, "You lost!");
    const int complete = countLogged(replay_dir + "/zephel.log", "Replayer::endRun(): Replay complete");
    state.counters["played_s"] = played_seconds;
    state.counters["carried"] = carried;
    state.counters["orders_judged"] = judged;
    state.counters["recording_lines"] = recording_lines;
    state.counters["recording_kB"] = static_cast<double>(recording_bytes) / 1024.0;
    std::printf(
        "Two-minute game: played %.1f s (%d carries, %d orders judged, %d games lost); recording %d lines, %.1f kB\n",
        played_seconds, carried, judged, lost, recording_lines, static_cast<double>(recording_bytes) / 1024.0);
    std::printf("  replayed headless in %.2f s (%.0f times faster than play); %zu deciding lines, %s\n", replay_seconds,
                played_seconds / replay_seconds, played.size(),
                played == replayed ? "all alike at the same steps" : "NOT ALIKE");
    if (replay_status != 0) fail(state, "the replay did not exit cleanly");
    if (played != replayed) fail(state, "the replay's deciding lines differ from the game's");
    if (complete != 1) fail(state, "the replay did not end where the recording did");
    if (judged == 0) fail(state, "no order was judged: the game was not played");
    fs::remove_all(play_dir, ignored);
    fs::remove_all(replay_dir, ignored);
  }
}
BENCHMARK(BM_ReplayTwoMinuteGame)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  return failed ? 1 : 0;
}

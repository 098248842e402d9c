/// \class zp::GameManager
/// The engine's spine: starts every other manager in order, runs the fixed-rate
/// game loop that drives the program, and stops the managers in reverse order.
///
/// \code
/// zp::GameManager& game_manager = zp::GameManager::getInstance();
/// if (game_manager.startUp() != 0) {
///   zp::LogManager::getInstance().writeLog("Error starting game manager!");
///   game_manager.shutDown();
///   return 1;
/// }
/// zp::splash();
/// new Hero;            // objects file themselves with the world manager
/// game_manager.run();  // until an object calls setGameOver()
/// game_manager.shutDown();
/// \endcode
#pragma once

#include <memory>
#include <string>

#include <zephel/core/Manager.h>

namespace zp {

class Clock;
class Reloader;

class GameManager : public Manager {
 public:
  /// The one instance, created at the first call and alive until the program exits.
  static GameManager& getInstance();
  /// Stops watching files, if it was.
  ~GameManager() override;

  /// Exactly "zp-step": the step event is the only one this manager delivers.
  bool isValid(std::string event_name) const override;
  /// Reads the configuration, opens the log, writes the banner and the
  /// configuration summary, then starts the display, input, network (only when
  /// "networking" is set), resource, world and path managers in this order. The
  /// world's boundary and view are set to the window's size in cells and the
  /// random generators are seeded: std::srand and the engine's stream
  /// (Random::getInstance()) with the same seed; when the seed is -1 (left
  /// unseeded) std::srand is not called and the engine's stream starts as
  /// a Random made with no seed.
  ///
  /// Returns 0 on success, and 0 with "GameManager::startup(): Already started."
  /// when it was started before. Returns -1 as soon as a manager fails, with one
  /// of the lines "Error starting log manager!", "Error starting display manager!",
  /// "Error starting input manager!", "Error starting network manager!",
  /// "Error starting resource manager!", "Error starting world manager!" or
  /// "Error starting path manager!"; the managers started before stay started,
  /// for shutDown to stop.
  ///
  /// With ZEPHEL_REPLAY naming a replay file, the game is a replay: the file is
  /// read first and its configuration and seed are used (ZEPHEL_CONFIG and the
  /// configuration file are not read); without a display it runs headless. A
  /// file that cannot be replayed makes start-up write "Replayer::load():
  /// Error! Cannot replay: ..." (or a "Replayer::check()" line) and return -1.
  /// With ZEPHEL_RECORD (or the configuration's "record") naming a file, the
  /// game is recorded into it.
  ///
  /// With reloading on (Config::getReload) and no replay, the configuration
  /// file and every sprite file loaded are watched from here to shutDown,
  /// with one line saying how: "GameManager::startUp(): Reloading changed
  /// files, watched with inotify." or, where inotify cannot be had,
  /// "GameManager::startUp(): Reloading changed files, their modification
  /// times polled.". A replay reloads nothing.
  ///
  /// A failed start-up also writes one line to the standard error stream,
  /// where the player looks: "Zephel could not start: " and the reason the
  /// failing manager logged, then the log file's name. From start-up to
  /// shut-down, SIGINT (Ctrl-C) and SIGTERM end the game at its next pass as
  /// a closed window does (see InputManager::getInput); a second one while the
  /// first waits ends the process at once.
  int startUp() override;
  /// Stops the path, world, resource, network, input and display managers in
  /// this order, then the log. Before the closing lines it writes one unlevelled
  /// line of statistics over every pass of every run since start-up (the splash
  /// screen's included):
  /// "GameManager::shutDown(): loop: N passes, mean period P ms, K over frame time, longest L ms",
  /// where K counts the passes whose work, before the sleep, took longer than
  /// the frame time, whether or not "Can't keep up!" was written for them.
  void shutDown() override;

  /// Runs the game loop until game over: each pass sends "zp-step", shows the
  /// previous pass's drawing, reads input, polls the network (when configured),
  /// moves and draws the world, gives path finding what is left of the frame
  /// and sleeps for the rest. Starts with game over cleared and the step count
  /// at 0. Writes, without a level:
  /// - "GameManager::run(): Can't keep up! frame_time %d ms, split %d ms" for a
  ///   pass that cannot sleep (see cannotKeepUp);
  /// - "GameManager::run(): Warning! Residual network data." when complete
  ///   messages are still waiting after a fifth of the frame.
  ///
  /// While reloading is on, each pass, right after showing the previous
  /// pass's drawing, reads the files changed and quiet for 100 ms (an
  /// editor's save in several writes is read once): a sprite file through
  /// ResourceManager::reloadSprite (objects whose box is the sprite's take
  /// its new size), the configuration through Config::reloadConfig, its
  /// background colour, frame time and log level taken at once. A watched
  /// file that is gone writes
  /// "GameManager::run(): Warning! '%s' is gone; what it gave is kept until it is back."
  /// and is read again when it is back.
  ///
  /// When replaying headless, the loop does not sleep: it runs as fast as the
  /// machine allows, and the path finder does the recorded work of each pass.
  ///
  /// Before startUp (or after shutDown) it runs no pass: it writes
  /// "GameManager::run(): Error! GameManager not started." and returns.
  void run();

  /// Ends the loop after the pass under way (or, with false, lets it go on).
  void setGameOver(bool new_game_over = true);
  /// Whether the loop is to end after this pass.
  bool getGameOver() const;
  /// Milliseconds per pass of the loop, as configured at start-up or since
  /// taken from the reloaded configuration.
  int getFrameTime() const;
  /// Passes completed since the loop was last entered.
  int getStepCount() const;

  /// Microseconds to sleep after a pass whose work took elapsed microseconds,
  /// with the previous oversleep (adjust) taken off. The pacing rules of one
  /// pass, apart from the clock and the sleep: any int may come in (a clock that
  /// wrapped), and results beyond an int saturate.
  static int sleepTime(int frame_time, int elapsed, int adjust);
  /// The oversleep to take off the next pass, given the slept and the asked
  /// time (microseconds); 0 when the sleep was not too long. Results beyond an
  /// int saturate.
  static int oversleep(int slept, int sleep_time);
  /// Whether a pass that cannot sleep is worth a "Can't keep up!" line: not the
  /// first pass, not right after an oversleep of a millisecond or more, and not
  /// with a frame time of 0.
  static bool cannotKeepUp(int adjust, int frame_time, int step_count);
  /// The path finder's share of what is left of the frame, in milliseconds:
  /// 95 % of it, truncated.
  static int pathBudget(int frame_time, int elapsed, int adjust);

  /// The engine's version as the banner prints it, "4.16".
  static std::string getVersion();

 private:
  GameManager();

  // Whether the step delivered a network event.
  bool networkStep(const Clock& clock);
  // Opens the recording asked for, if any, with the seed the game was given.
  void startRecording(long long seed);
  // Starts watching files when reloading is on and the game is no replay.
  void startReloading();
  // Starts the log and the managers, as startUp describes; -1 at the first
  // that fails.
  int startEngine();
  // Writes line (which manager failed) after keeping the cause that manager
  // logged; -1.
  int refuseStart(const char* line);
  // Counts one finished pass in the loop statistics: its whole length and the
  // part before the sleep, in microseconds.
  void countPass(int pass_time, int elapsed);

  // Runs of the loop since start-up; a recording numbers them from 1.
  int run_count;
  // Loop statistics since start-up, in passes and microseconds.
  long long pass_count;
  long long pass_time_total;
  long long overrun_count;
  int longest_pass;
  // Why the last start-up failed, as the failing manager logged it.
  std::string start_failure;
  // Watches and reloads the files while reloading is on; null otherwise.
  std::unique_ptr<Reloader> p_reloader;
};

}  // namespace zp

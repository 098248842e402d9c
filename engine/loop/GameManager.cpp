#include <zephel/loop/GameManager.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <new>
#include <string>

#include <zephel/audio/AudioDevice.h>
#include <zephel/core/Clock.h>
#include <zephel/core/Config.h>
#include <zephel/core/LogManager.h>
#include <zephel/core/LoopState.h>
#include <zephel/core/Random.h>
#include <zephel/core/utility.h>
#include "core/SfmlErrorLog.h"
#include <zephel/events/EventStep.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/input/InputManager.h>
#include <zephel/input/Recorder.h>
#include <zephel/input/Replayer.h>
#include "loop/Reloader.h"
#include <zephel/net/NetworkManager.h>
#include <zephel/path/PathManager.h>
#include "platform/platform.h"
#include "platform/signals.h"
#include <zephel/resources/ResourceManager.h>
#include <zephel/geometry/Box.h>
#include <zephel/world/WorldManager.h>

namespace zp {

namespace {

// The labels this manager delivers, for Object::registerInterest.
Manager& getGame() { return GameManager::getInstance(); }
const bool claimed_0 = Manager::claim(STEP_EVENT, getGame);

int saturate(long long value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace

GameManager::GameManager()
    : run_count(0),
      pass_count(0),
      pass_time_total(0),
      overrun_count(0),
      longest_pass(0),
      start_failure(),
      p_reloader() {
  setType("GameManager");
}

GameManager::~GameManager() = default;

GameManager& GameManager::getInstance() {
  static GameManager instance;
  return instance;
}

bool GameManager::isValid(std::string event_name) const { return event_name == STEP_EVENT; }

int GameManager::startUp() {
  LogManager& log_manager = LogManager::getInstance();
  if (isStarted()) {
    log_manager.writeLog("GameManager::startup(): Already started.");
    return 0;
  }
  // From here Ctrl-C and SIGTERM end the game as a closed window does, and the
  // terminal, once taken, finds the handlers in place.
  platform::setStopOnSignal(true);
  start_failure.clear();
  if (startEngine() == 0) return 0;
  platform::setStopOnSignal(false);
  // The player looks at the terminal, not the log: say there why nothing shows.
  const std::string cause = start_failure.empty() ? log_manager.getLastError() : start_failure;
  const std::string log_file = log_manager.getLogFile();
  if (log_file.empty())
    std::fprintf(stderr, "Zephel could not start: %s\n", cause.c_str());
  else
    std::fprintf(stderr, "Zephel could not start: %s (more in the log file '%s')\n", cause.c_str(), log_file.c_str());
  return -1;
}

int GameManager::startEngine() {
  LogManager& log_manager = LogManager::getInstance();

  pass_count = 0;
  pass_time_total = 0;
  overrun_count = 0;
  longest_pass = 0;
  run_count = 0;

  Config& config = Config::getInstance();
  // A replay is decided by its recording: its configuration replaces the file,
  // read before the log opens so that the log's name comes from it too.
  Replayer& replayer = Replayer::getInstance();
  replayer.reset();
  const char* replay_path = std::getenv("ZEPHEL_REPLAY");
  std::string replay_error;
  bool headless_for_replay = false;
  if (replay_path != nullptr && *replay_path != '\0' && replayer.load(replay_path, replay_error) != 0 &&
      replay_error.empty())
    replay_error = "cannot read it";
  if (replayer.isLoaded()) {
    config.reset();
    if (!replayer.getFile().config_text.empty()) config.loadConfig(replayer.getFile().config_text);
    if (!config.getHeadless() && !platform::displayAvailable()) {
      config.setHeadless(true);
      headless_for_replay = true;
    }
  } else {
    config.loadConfig("");
  }

  if (log_manager.startUp() != 0) {
    return refuseStart("Error starting log manager!");
  }
  if (config.getLogLevel() != 0) log_manager.setLogLevel(config.getLogLevel());
  log_manager.writeLog("****************************************************");
  log_manager.writeLog("** Zephel version %s **", engineVersion().c_str());
  log_manager.writeLog("** Game engine started **");
  log_manager.writeLog("****************************************************");
  log_manager.writeLog(1, "Log Manager started.");
  config.writeToLog();
  if (!replay_error.empty()) {
    log_manager.writeLog("Replayer::load(): Error! Cannot replay: %s.", replay_error.c_str());
    return -1;
  }
  replayer.writeToLog();
  if (headless_for_replay) log_manager.writeLog("GameManager::startUp(): No display: replaying headless.");
  // From here SFML's complaints go to the log, and a machine whose audio
  // device does not open plays silently instead of failing every audio call.
  SfmlErrorLog::install();
  AudioDevice::probe();

  const int frame_time = config.getFrameTime();
  LoopState::getInstance().setFrameTime(frame_time);
  log_manager.writeLog(5, "GameManager::startUp(): frame time is %d", frame_time);

  DisplayManager& display_manager = DisplayManager::getInstance();
  if (display_manager.startUp() != 0) {
    return refuseStart("Error starting display manager!");
  }
  log_manager.writeLog(1, "Display manager started.");
  if (InputManager::getInstance().startUp() != 0) {
    return refuseStart("Error starting input manager!");
  }
  log_manager.writeLog(1, "Input manager started.");
  if (config.getNetworking()) {
    if (NetworkManager::getInstance().startUp() != 0) {
      return refuseStart("Error starting network manager!");
    }
    log_manager.writeLog(1, "Network manager started.");
  }
  if (ResourceManager::getInstance().startUp() != 0) {
    return refuseStart("Error starting resource manager!");
  }
  log_manager.writeLog(1, "Resource manager started.");
  WorldManager& world_manager = WorldManager::getInstance();
  if (world_manager.startUp() != 0) {
    return refuseStart("Error starting world manager!");
  }
  log_manager.writeLog(1, "World manager started.");
  if (PathManager::getInstance().startUp() != 0) {
    return refuseStart("Error starting path manager!");
  }
  log_manager.writeLog(1, "Path manager started.");

  Box world(Vector(0, 0), static_cast<float>(display_manager.getColumns()),
            static_cast<float>(display_manager.getRows()));
  world_manager.setBoundary(world);
  world_manager.setView(world);
  world_manager.setViewSlack(Vector(0.33333334f, 0.33333334f));
  if (replayer.check(display_manager.getColumns(), display_manager.getRows(), frame_time) != 0) return -1;

  long long seed = config.getRandomSeed();
  if (seed == 0) seed = static_cast<int>(static_cast<unsigned int>(platform::calendarSeconds()));
  // The seed the recorded game was given, whatever its configuration says.
  if (replayer.isLoaded()) seed = replayer.getFile().seed;
  if (seed != -1) {
    log_manager.writeLog(10, "GameManager()::startUp(): srand() seed with %d", static_cast<int>(seed));
    std::srand(static_cast<unsigned int>(seed));
  }
  // The engine's stream follows the same seed, so that a replay draws what
  // the recorded game drew; unseeded, it starts as a new stream does.
  Random::getInstance().seed(seed != -1 ? static_cast<unsigned int>(seed) : 1u);

  // No timer resolution to raise: the kernel's sleep is already accurate to
  // well under a millisecond.

  startRecording(seed);
  startReloading();

  LoopState::getInstance().setGameOver(false);
  Manager::startUp();
  log_manager.writeLog(5, "GameManager::startUp(): successfully started.");
  return 0;
}

int GameManager::refuseStart(const char* line) {
  LogManager& log_manager = LogManager::getInstance();
  // The manager's own line says why; this one only which manager it was.
  start_failure = log_manager.getLastError();
  if (start_failure.empty()) start_failure = line;
  log_manager.writeLog("%s", line);
  return -1;
}

void GameManager::startRecording(long long seed) {
  Config& config = Config::getInstance();
  Replayer& replayer = Replayer::getInstance();
  // Set, even to an empty name, the environment overrides the configuration;
  // a replay records only when asked to by the environment.
  const char* env = std::getenv("ZEPHEL_RECORD");
  std::string path = env != nullptr ? std::string(env) : replayer.isLoaded() ? std::string() : config.getRecord();
  if (path.empty()) return;
  const char* replay_path = std::getenv("ZEPHEL_REPLAY");
  std::error_code error;
  if (replayer.isLoaded() && replay_path != nullptr && std::filesystem::equivalent(path, replay_path, error)) {
    LogManager::getInstance().writeLog(
        "GameManager::startUp(): Warning! Not recording into '%s', the replay file being played.", path.c_str());
    return;
  }
  ReplayFile header;
  header.engine_version = getVersion();
  header.seed = static_cast<int>(seed);
  header.columns = DisplayManager::getInstance().getColumns();
  header.rows = DisplayManager::getInstance().getRows();
  header.frame_time = getFrameTime();
  header.config_text = config.getConfigText();
  Recorder::getInstance().start(path, header);
}

void GameManager::startReloading() {
  p_reloader.reset();
  if (!Config::getInstance().getReload()) return;
  LogManager& log_manager = LogManager::getInstance();
  // A replay shows what was recorded, whatever the files say now.
  if (Replayer::getInstance().isLoaded()) {
    log_manager.writeLog(1, "GameManager::startUp(): A replay reloads no files.");
    return;
  }
  try {
    p_reloader.reset(new Reloader());
  } catch (const std::bad_alloc&) {
    log_manager.writeLog("GameManager::startUp(): Warning! No memory to watch files; nothing is reloaded.");
    return;
  }
  if (p_reloader->usesInotify())
    log_manager.writeLog("GameManager::startUp(): Reloading changed files, watched with inotify.");
  else
    log_manager.writeLog("GameManager::startUp(): Reloading changed files, their modification times polled.");
}

void GameManager::shutDown() {
  LogManager& log_manager = LogManager::getInstance();
  LoopState::getInstance().setGameOver(true);
  p_reloader.reset();

  PathManager::getInstance().shutDown();
  log_manager.writeLog(1, "Path manager stopped");
  WorldManager::getInstance().shutDown();
  log_manager.writeLog(1, "World manager stopped");
  ResourceManager::getInstance().shutDown();
  log_manager.writeLog(1, "Resource manager stopped");
  if (Config::getInstance().getNetworking()) {
    NetworkManager::getInstance().shutDown();
    log_manager.writeLog(1, "Network manager stopped");
  }
  InputManager::getInstance().shutDown();
  log_manager.writeLog(1, "Input manager stopped");
  Recorder::getInstance().stop();
  DisplayManager::getInstance().shutDown();
  log_manager.writeLog(1, "Display manager stopped");

  double mean_period = pass_count > 0 ? static_cast<double>(pass_time_total) / static_cast<double>(pass_count) : 0.0;
  log_manager.writeLog(
      "GameManager::shutDown(): loop: %lld passes, mean period %.3f ms, %lld over frame time, longest %.3f ms",
      pass_count, mean_period / 1000.0, overrun_count, longest_pass / 1000.0);
  log_manager.writeLog("****************************************************");
  log_manager.writeLog("** Game engine stopped **");
  log_manager.shutDown();
  Manager::shutDown();
  platform::setStopOnSignal(false);
}

void GameManager::setGameOver(bool new_game_over) { LoopState::getInstance().setGameOver(new_game_over); }

bool GameManager::getGameOver() const { return LoopState::getInstance().getGameOver(); }

int GameManager::getFrameTime() const { return LoopState::getInstance().getFrameTime(); }

int GameManager::getStepCount() const { return LoopState::getInstance().getStepCount(); }

int GameManager::sleepTime(int frame_time, int elapsed, int adjust) {
  return saturate(static_cast<long long>(frame_time) * 1000 - elapsed - adjust);
}

int GameManager::oversleep(int slept, int sleep_time) {
  long long over = static_cast<long long>(slept) - sleep_time;
  return over < 0 ? 0 : saturate(over);
}

bool GameManager::cannotKeepUp(int adjust, int frame_time, int step_count) {
  // A sleep to the microsecond oversleeps by a few of them almost every pass;
  // only an oversleep of a millisecond or more takes a real bite out of the
  // next pass and excuses it.
  return adjust < 1000 && frame_time > 0 && step_count > 0;
}

std::string GameManager::getVersion() { return engineVersion(); }

int GameManager::pathBudget(int frame_time, int elapsed, int adjust) {
  float left = static_cast<float>(static_cast<long long>(frame_time) * 1000 - elapsed - adjust);
  return static_cast<int>(left * 0.95f / 1000.0f);
}

bool GameManager::networkStep(const Clock& clock) {
  NetworkManager& network_manager = NetworkManager::getInstance();
  bool delivered = false;
  if (network_manager.isServer() && network_manager.accept() >= 0) delivered = true;
  int limit = static_cast<int>(static_cast<float>(getFrameTime()) * 0.2f * 1000.0f) + clock.split();
  while (network_manager.getNumConnections() > 0) {
    bool any_message = false;
    for (int i = 0; i < network_manager.getNumConnections();) {
      int connections = network_manager.getNumConnections();
      if (network_manager.genDataEvents(i) > 0) any_message = true;
      // A connection closed during the call moved the later ones down: the
      // one now at i has not been looked at yet.
      if (network_manager.getNumConnections() >= connections)
        i++;
      else
        delivered = true;
    }
    if (!any_message) return delivered;
    delivered = true;
    if (clock.split() >= limit) {
      LogManager::getInstance().writeLog("GameManager::run(): Warning! Residual network data.");
      return delivered;
    }
  }
  return delivered;
}

void GameManager::countPass(int pass_time, int elapsed) {
  pass_count++;
  pass_time_total += pass_time;
  if (pass_time > longest_pass) longest_pass = pass_time;
  const int frame_time = getFrameTime();
  if (frame_time > 0 && elapsed > static_cast<long long>(frame_time) * 1000) overrun_count++;
}

void GameManager::run() {
  LogManager& log_manager = LogManager::getInstance();
  // Without the display and input there is no game to run, and nothing would
  // ever end the loop.
  if (!isStarted()) {
    log_manager.writeLog("GameManager::run(): Error! GameManager not started.");
    return;
  }
  Clock clock;
  log_manager.writeLog(1, "GameManager::run(): starting game loop");
  LoopState& loop = LoopState::getInstance();
  int frame_time = loop.getFrameTime();
  loop.setGameOver(false);
  int step_count = 0;
  loop.setStepCount(0);
  int adjust = 0;
  Recorder& recorder = Recorder::getInstance();
  Replayer& replayer = Replayer::getInstance();
  run_count++;
  if (recorder.isRecording()) recorder.beginRun(run_count);
  if (replayer.isLoaded()) replayer.beginRun(run_count);
  // Only the recorded input decides a replay, so a headless one need not wait
  // for the clock.
  const bool replay_fast = replayer.isLoaded() && Config::getInstance().getHeadless();

  do {
    clock.delta();
    loop.countPass();

    EventStep step(step_count);
    onEvent(&step);

    DisplayManager::getInstance().presentFrame();
    // Files edited since are read before the world moves and draws, so
    // that this pass's drawing shows them.
    if (p_reloader && p_reloader->step()) frame_time = loop.getFrameTime();
    InputManager::getInstance().getInput();
    // A replay takes no live network input: the recording says where the
    // recorded game had some, and the replay stops there.
    if (Config::getInstance().getNetworking() && !replayer.isLoaded() && networkStep(clock) && recorder.isRecording())
      recorder.recordNetwork(step_count);
    WorldManager::getInstance().update();
    WorldManager::getInstance().draw();
    // The path finder's share is measured by the clock; a recording keeps the
    // work it got done, and a replay does that much again, step for step.
    // A replay being recorded keeps its share too, so that the new recording
    // equals the one replayed.
    int searched = replayer.isLoaded()
                       ? PathManager::getInstance().cycleSteps(replayer.takePathSteps(step_count))
                       : PathManager::getInstance().cycle(pathBudget(frame_time, clock.split(), adjust));
    if (recorder.isRecording()) recorder.recordPath(step_count, searched);

    int elapsed = clock.split();
    if (replay_fast) {
      countPass(clock.split(), elapsed);
      loop.setStepCount(++step_count);
      continue;
    }
    int sleep_time = sleepTime(frame_time, elapsed, adjust);
    if (sleep_time > 0) {
      int before = clock.split();
      // The whole sleep, not whole milliseconds of it: the rest, lost on every
      // pass and never an oversleep to correct, made the loop run fast.
      platform::sleepMicroseconds(sleep_time);
      int after = clock.split();
      adjust = oversleep(Clock::difference(after, before), sleep_time);
    } else {
      if (cannotKeepUp(adjust, frame_time, step_count))
        log_manager.writeLog("GameManager::run(): Can't keep up! frame_time %d ms, split %d ms", frame_time,
                             elapsed / 1000);
      adjust = 0;
    }
    countPass(clock.split(), elapsed);
    loop.setStepCount(++step_count);
  } while (!loop.getGameOver());

  if (recorder.isRecording()) recorder.endRun(step_count - 1);
  replayer.endRun(step_count - 1);
  log_manager.writeLog(1, "GameManager::run(): end of game loop");
}

}  // namespace zp

// Recording and replaying through the real game loop, headless, in this
// process: the recorder's file, the replayer's deliveries at their steps, and
// every way a replay refuses or stops.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Config.h>
#include <zephel/core/GameManager.h>
#include <zephel/core/LogManager.h>
#include <zephel/core/Random.h>
#include <zephel/core/utility.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventPath.h>
#include <zephel/events/EventStep.h>
#include <zephel/events/EventText.h>
#include <zephel/events/EventTimer.h>
#include <zephel/input/InputManager.h>
#include <zephel/input/Recorder.h>
#include <zephel/input/Replayer.h>
#include <zephel/path/PathManager.h>
#include <zephel/world/Box.h>
#include <zephel/world/Object.h>
#include <zephel/world/Vector.h>
#include <zephel/world/WorldManager.h>
#include "LogCapture.h"
#include "TestFiles.h"

namespace {

// Takes every keyboard, text and mouse event and every step, writes down what
// it got ("2 key 0 36", "3 text U+00E9 é", "4 mouse 0 0 12.5 3.25", "4 left
// down"), reads the left button at each step, and runs a callback on each step.
class Player : public zp::Object {
 public:
  // The object is spectral and takes step, keyboard, mouse and text events; on_step may be left
  // null, and then steps only check the left button.
  explicit Player(std::function<void(int)> on_step = nullptr) : on_step(std::move(on_step)) {
    setSolidness(zp::SPECTRAL);
    registerInterest(zp::STEP_EVENT);
    registerInterest(zp::KEYBOARD_EVENT);
    registerInterest(zp::MSE_EVENT);
    registerInterest(zp::TEXT_EVENT);
  }
  // Every line it writes is prefixed with the game manager's step count when the event arrives. A
  // step event passes its own count to the callback instead. It returns 1 for the four kinds it
  // writes down and 0 for any other event.
  int eventHandler(const zp::Event* p_e) override {
    const int step = zp::GameManager::getInstance().getStepCount();
    if (const auto* p_step = dynamic_cast<const zp::EventStep*>(p_e)) {
      // The button is polled at each step, and only a change writes a line. If it goes down at
      // step 4 and stays down through step 5, only "4 left down" is written. This is how "button"
      // entries in a replay show up, apart from mouse events.
      bool down = zp::InputManager::getInstance().isButtonDown(zp::Mouse::LEFT);
      if (down != left_down) got.push_back(std::to_string(step) + (down ? " left down" : " left up"));
      left_down = down;
      if (on_step) on_step(p_step->getStepCount());
      return 1;
    }
    if (const auto* p_key = dynamic_cast<const zp::EventKeyboard*>(p_e)) {
      got.push_back(std::to_string(step) + " key " + std::to_string(p_key->getKeyboardAction()) + " " +
                    std::to_string(p_key->getKey()));
      // A Q key ends the game. Recordings that close with "N key pressed Q" stop at step N this
      // way, and the loop's count then reads N + 1.
      if (p_key->getKey() == zp::Keyboard::Q) zp::GameManager::getInstance().setGameOver(true);
      return 1;
    }
    if (const auto* p_text = dynamic_cast<const zp::EventText*>(p_e)) {
      char name[16];
      // %04X pads to at least four hex digits, so é gives U+00E9 and a five-digit code point such
      // as U+1F600 keeps all five.
      std::snprintf(name, sizeof(name), "U+%04X", static_cast<unsigned>(p_text->getCodePoint()));
      got.push_back(std::to_string(step) + " text " + name + " " + p_text->getText());
      return 1;
    }
    if (const auto* p_mouse = dynamic_cast<const zp::EventMouse*>(p_e)) {
      char text[96];
      // %g prints at most six significant digits, so 23.96875 becomes 23.9688 in the expected
      // lines, while 12.5 and 3.25 print as they are.
      std::snprintf(text, sizeof(text), "%d mouse %d %d %g %g", step, p_mouse->getMouseAction(),
                    p_mouse->getMouseButton(), static_cast<double>(p_mouse->getMousePosition().getX()),
                    static_cast<double>(p_mouse->getMousePosition().getY()));
      got.push_back(text);
      return 1;
    }
    return 0;
  }
  // Public so tests can compare it after a run. It holds one line per event, in delivery order,
  // and it goes away with the object at shutDown.
  std::vector<std::string> got;

 private:
  std::function<void(int)> on_step;
  // It starts false, so steps where the button stays up write nothing.
  bool left_down = false;
};

// Reports the step at which its path search ended, and the route.
class Seeker : public zp::Object {
 public:
  // p_heard is not owned and must outlive the object. Two runs that share a vector of lines can
  // then be compared.
  Seeker(int number, std::vector<std::string>* p_heard) : number(number), p_heard(p_heard) {
    setSolidness(zp::SPECTRAL);
  }
  int eventHandler(const zp::Event* p_e) override {
    if (const auto* p_path = dynamic_cast<const zp::EventPath*>(p_e)) {
      // Each line gives the seeker's number, the step at which the path event arrived, the result
      // and the route as text. Two runs match only if every search ends at the same step with the
      // same route.
      p_heard->push_back(std::to_string(number) + " at step " +
                         std::to_string(zp::GameManager::getInstance().getStepCount()) + ": " +
                         std::to_string(p_path->getResult()) + " " + zp::toString(p_path->getPath()));
    }
    // Every event, the path event included, also goes to Object's handler, whose result is
    // returned.
    return zp::Object::eventHandler(p_e);
  }

 private:
  int number;
  std::vector<std::string>* p_heard;
};

// Each variable that a test may set; TearDown unsets all of them so that no recording or replay
// carries over into the next test.
const char* const TEST_ENV[] = {"ZEPHEL_LOG", "ZEPHEL_CONFIG", "ZEPHEL_RECORD", "ZEPHEL_REPLAY"};

class RecordReplay : public ::testing::Test {
 protected:
  // Each test gets its own temporary directory, with the log and configuration files inside it.
  // Flushing makes messages() see every line the engine has written so far, even while it still
  // runs.
  void SetUp() override {
    dir = zp_test::tempDir();
    config_path = dir + "/zp-config.txt";
    log_path = dir + "/zephel.log";
    setenv("ZEPHEL_LOG", log_path.c_str(), 1);
    setenv("ZEPHEL_CONFIG", config_path.c_str(), 1);
    zp::LogManager::getInstance().setFlush(true);
  }
  // The game manager is shut down only if an assertion left it started. The recorder and replayer
  // are then cleared as well, since the singletons outlive the test.
  void TearDown() override {
    zp::GameManager& game_manager = zp::GameManager::getInstance();
    if (game_manager.isStarted()) game_manager.shutDown();
    zp::Recorder::getInstance().stop();
    zp::Replayer::getInstance().reset();
    for (const char* name : TEST_ENV) unsetenv(name);
  }
  // Starts the engine on a headless configuration holding config.
  int start(const std::string& config) {
    // The file is truncated and always begins with headless:true. Each setting is written as
    // "name:value," on its own line; the recorded "config" entry joins these lines into one.
    std::ofstream(config_path, std::ios::trunc) << "headless:true,\n" << config;
    return zp::GameManager::getInstance().startUp();
  }
  // Starts the engine replaying this text, written to replay.zpr.
  int replay(const std::string& text) {
    // replay_path is kept so that expected log lines can put it in place of their '$'.
    replay_path = zp_test::writeFile("replay.zpr", text);
    setenv("ZEPHEL_REPLAY", replay_path.c_str(), 1);
    return zp::GameManager::getInstance().startUp();
  }
  std::vector<std::string> messages() const { return zp_test::logMessages(log_path); }
  // Only a whole-line match counts; the seed search below matches on a prefix instead.
  bool logged(const std::string& m) const {
    for (const std::string& line : messages())
      if (line == m) return true;
    return false;
  }
  std::string dir;
  std::string config_path;
  std::string log_path;
  std::string replay_path;
};

// A recording's header: format version, engine, seed 77, an 80 x 24 window and a 1 ms frame. Tests
// append a "config" line and their entries to it.
const std::string HEADER = "zephel-replay 1\nengine 4.16\nseed 77\ncells 80 24\nframe_time 1\n";

}  // namespace

TEST_F(RecordReplay, ARecordingHoldsTheSeedUsedTheRunsAndTheEventsInDeliveryOrder) {
  const std::string record_path = dir + "/game.zpr";
  // The seed comes from the clock, and the file is named by the configuration.
  ASSERT_EQ(start("frame_time:1,\nrandom_seed:0,\nlog_level:10,\nrecord:" + record_path + ",\n"), 0);
  // Recording starts because of the configuration's "record" setting, since no ZEPHEL_RECORD is
  // set here.
  EXPECT_TRUE(zp::Recorder::getInstance().isRecording());
  // The input is delivered through the input manager at step 1, so the recorder writes it as if a
  // window had sent it. Step 2 ends each run.
  new Player([](int step) {
    zp::InputManager& input = zp::InputManager::getInstance();
    if (step == 1) {
      zp::EventKeyboard key;
      key.setKey(zp::Keyboard::SPACE);
      key.setKeyboardAction(zp::Keyboard::KEY_PRESSED);
      input.deliver(&key);
      zp::EventMouse moved;
      moved.setMouseAction(zp::Mouse::MOVED);
      moved.setMousePosition(zp::Vector(1.5f, 2.25f));
      input.deliver(&moved);
    }
    if (step == 2) zp::GameManager::getInstance().setGameOver(true);
  });
  // Two runs of one started game: each writes its own "run N ... end N 2" block. The step count
  // starts again at 1 in each run, so both blocks have entries at step 1.
  zp::GameManager::getInstance().run();
  zp::GameManager::getInstance().run();
  zp::GameManager::getInstance().shutDown();

  // With random_seed 0 the seed is taken from the clock. The test reads it from the level-10 log
  // line to build the expected header.
  std::string seed;
  const std::string prefix = "GameManager()::startUp(): srand() seed with ";
  for (const std::string& m : messages())
    if (m.compare(0, prefix.size(), prefix) == 0) seed = m.substr(prefix.size());
  ASSERT_FALSE(seed.empty()) << "the seed is logged at level 10";
  // The "config" entry holds the whole configuration file on one line. A mouse event with no
  // button is written "none", and positions are written as given.
  EXPECT_EQ(zp_test::readFile(record_path),
            "zephel-replay 1\nengine 4.16\nseed " + seed +
                "\ncells 80 24\nframe_time 1\nconfig headless:true,frame_time:1,random_seed:0,log_level:10,record:" +
                record_path + ",\nrun 1\n1 key pressed SPACE\n1 mouse moved none 1.5 2.25\nend 1 2\nrun 2\n" +
                "1 key pressed SPACE\n1 mouse moved none 1.5 2.25\nend 2 2\n");
  EXPECT_TRUE(logged("Recorder::start(): Recording the game to '" + record_path + "'."));

  // Replayed, the recorded configuration's "record" is not followed: only the
  // environment records a replay.
  log_path = dir + "/replay.log";
  // A fresh log, so that messages() holds only the replay's own lines.
  setenv("ZEPHEL_LOG", log_path.c_str(), 1);
  setenv("ZEPHEL_REPLAY", record_path.c_str(), 1);
  ASSERT_EQ(zp::GameManager::getInstance().startUp(), 0);
  EXPECT_FALSE(zp::Recorder::getInstance().isRecording());
  // No line of the replay's log may come from the recorder: not even a start, a warning or an
  // error.
  for (const std::string& m : messages()) EXPECT_EQ(m.find("Recorder::"), std::string::npos) << m;
}

TEST_F(RecordReplay, AReplayDeliversTheRecordedInputAtItsStepsAndARecordOfItIsTheSameFile) {
  // Entries are "step kind ...". Button entries set what isButtonDown reports, and mouse entries
  // are events. The game ends itself at the Q of step 8, matching "end 1 8".
  const std::string text = HEADER +
                           "config headless:true,frame_time:1,random_seed:0,\n"
                           "run 1\n"
                           "2 key pressed A\n"
                           "2 key down A\n"
                           "3 key released A\n"
                           "4 button left down\n"
                           "4 mouse clicked left 12.5 3.25\n"
                           "4 mouse pressed left 12.5 3.25\n"
                           "6 button left up\n"
                           "6 mouse moved none 0.078125 23.96875\n"
                           "8 key pressed Q\n"
                           "end 1 8\n";
  const std::string again_path = dir + "/again.zpr";
  // The replay is recorded again, into another file, so that its output can be compared with the
  // input text.
  setenv("ZEPHEL_RECORD", again_path.c_str(), 1);
  // The configuration file is not read: a replay is decided by its recording.
  std::ofstream(config_path) << "window_horizontal_chars:100,\nrandom_seed:5,\n";
  ASSERT_EQ(replay(text), 0);
  // 80 comes from the recording's "cells 80 24"; the 100 in the configuration file is not read.
  EXPECT_EQ(zp::Config::getInstance().getWindowHorizontalChars(), 80);
  // The first number drawn after startUp must equal the first number drawn after srand(77).
  const int first_draw = std::rand();
  std::srand(77);
  EXPECT_EQ(first_draw, std::rand()) << "the generator is seeded with the recorded seed";
  // The generator is seeded again and drawn once more, so it stands where the replay left it
  // before the loop runs.
  std::srand(77);
  std::rand();

  Player* p_player = new Player;
  zp::GameManager::getInstance().run();
  // The game ended at step 8, and the count reads one more.
  EXPECT_EQ(zp::GameManager::getInstance().getStepCount(), 9);
  // By the recorded names, key action 0 is pressed, 2 down and 1 released. Mouse action 0 is
  // clicked, 1 pressed and 2 moved; button 0 is left and "none" is -1. Key 36 is A and 52 is Q.
  EXPECT_EQ(p_player->got, (std::vector<std::string>{"2 key 0 36", "2 key 2 36", "3 key 1 36", "4 left down",
                                                     "4 mouse 0 0 12.5 3.25", "4 mouse 1 0 12.5 3.25", "6 left up",
                                                     "6 mouse 2 -1 0.078125 23.9688", "8 key 0 52"}));
  zp::GameManager::getInstance().shutDown();
  // The 10 entries are the lines between "run 1" and "end 1 8".
  EXPECT_TRUE(logged("Replayer::load(): Replaying '" + replay_path +
                     "': seed 77, 80 x 24 cells, frame time 1 ms, 1 runs, 10 entries."));
  EXPECT_TRUE(logged("Replayer::endRun(): Replay complete: the game ended at run 1, step 8, as recorded."));
  // Recording a replay gives back the same file, byte for byte.
  EXPECT_EQ(zp_test::readFile(again_path), text);
}

TEST_F(RecordReplay, TextTypedIsRecordedAndAReplayDeliversTheSameCharactersAtTheSameSteps) {
  const std::string record_path = dir + "/typed.zpr";
  setenv("ZEPHEL_RECORD", record_path.c_str(), 1);
  ASSERT_EQ(start("frame_time:1,\nrandom_seed:9,\n"), 0);
  // A name typed over three steps, a key between its characters, as a
  // window delivers them.
  const std::vector<std::pair<int, char32_t>> typing = {
      {1, U'Z'}, {1, U'\u00F6'}, {3, U'\u00E9'}, {3, U' '}, {5, U'\u6F22'}, {5, U'\U0001F600'}};
  // typing is captured by reference; the Player is deleted at shutDown, before typing leaves
  // scope.
  Player* p_typist = new Player([&typing](int step) {
    zp::InputManager& input = zp::InputManager::getInstance();
    for (const auto& t : typing) {
      if (t.first != step) continue;
      zp::EventText typed(t.second);
      input.deliver(&typed);
    }
    if (step == 3) {
      zp::EventKeyboard key;
      key.setKey(zp::Keyboard::BACKSPACE);
      key.setKeyboardAction(zp::Keyboard::KEY_PRESSED);
      input.deliver(&key);
    }
    if (step == 6) zp::GameManager::getInstance().setGameOver(true);
  });
  zp::GameManager::getInstance().run();
  // Taken before the shut-down deletes the object.
  const std::vector<std::string> typed = p_typist->got;
  zp::GameManager::getInstance().shutDown();
  unsetenv("ZEPHEL_RECORD");
  // The text is stored as UTF-8, such as \xC3\xB6 for U+00F6. Its events arrive in the order they
  // were delivered within a step, so the BACKSPACE key at step 3 comes after that step's two
  // characters.
  EXPECT_EQ(typed, (std::vector<std::string>{"1 text U+005A Z", "1 text U+00F6 \xC3\xB6", "3 text U+00E9 \xC3\xA9",
                                              "3 text U+0020  ", "3 key 0 72", "5 text U+6F22 \xE6\xBC\xA2",
                                              "5 text U+1F600 \xF0\x9F\x98\x80"}));
  const std::string file = zp_test::readFile(record_path);
  // Everything before "run 1" is skipped, since the header's seed and configuration are not under
  // test here. Text entries carry only the code point, without its UTF-8 form.
  const std::string entries = file.substr(file.find("run 1\n"));
  EXPECT_EQ(entries, "run 1\n1 text U+005A\n1 text U+00F6\n3 text U+00E9\n3 text U+0020\n3 key pressed BACKSPACE\n"
                     "5 text U+6F22\n5 text U+1F600\nend 1 6\n");

  // Replayed headless, nothing delivers text but the recording.
  log_path = dir + "/replay.log";
  setenv("ZEPHEL_LOG", log_path.c_str(), 1);
  setenv("ZEPHEL_REPLAY", record_path.c_str(), 1);
  ASSERT_EQ(zp::GameManager::getInstance().startUp(), 0);
  // This Player only ends the game at step 6, as the recording did. Every text line it writes
  // comes from the replay, which must rebuild the same UTF-8.
  Player* p_watcher = new Player([](int step) {
    if (step == 6) zp::GameManager::getInstance().setGameOver(true);
  });
  zp::GameManager::getInstance().run();
  EXPECT_EQ(p_watcher->got, typed);
  zp::GameManager::getInstance().shutDown();
  EXPECT_TRUE(logged("Replayer::endRun(): Replay complete: the game ended at run 1, step 6, as recorded."));
}

TEST_F(RecordReplay, ARecordingKeepsThePathFindersWorkSoThatSearchesEndAtTheSameStepsInTheReplay) {
  // Three long searches around a wall, each pass given what is left of a 10 ms
  // frame: they take several passes, and how far each pass gets depends on
  // the machine's speed at that moment. The world reaches far below the
  // window, so that the wall is long enough for a fast search to need
  // several passes too.
  auto setUpWorld = [](std::vector<std::string>* p_heard, std::vector<Seeker*>* p_seekers) {
    // The wall stands at x = 40 from y = 0 to 398 and leaves row 399 open. A search from the left
    // edge to x = 79 must therefore go down almost 400 rows and back.
    const int depth = 400;
    zp::WorldManager::getInstance().setBoundary(zp::Box(zp::Vector(0, 0), 80, static_cast<float>(depth)));
    for (int y = 0; y < depth - 1; y++) {
      zp::Object* p_wall = new zp::Object;
      p_wall->setPosition(zp::Vector(40, static_cast<float>(y)));
      // Each wall box is 0.99 wide, centred on its cell, so it fills one cell and does not reach
      // into the next.
      p_wall->setBox(zp::Box(zp::Vector(-0.5f, -0.5f), 0.99f, 0.99f));
    }
    // Three seekers at rows 0, 1 and 2, each looking for the cell straight across at x = 79.
    for (int i = 0; i < 3; i++) {
      Seeker* p_seeker = new Seeker(i, p_heard);
      p_seeker->setPosition(zp::Vector(0, static_cast<float>(i)));
      p_seeker->findPath(zp::Vector(79, static_cast<float>(i)));
      p_seekers->push_back(p_seeker);
    }
    // The game ends at the first step at which no path search is left; that step depends on how
    // far the searches got in each pass.
    new Player([](int) {
      if (zp::PathManager::getInstance().getPathFindCount() == 0) zp::GameManager::getInstance().setGameOver(true);
    });
  };

  const std::string record_path = dir + "/paths.zpr";
  setenv("ZEPHEL_RECORD", record_path.c_str(), 1);
  ASSERT_EQ(start("frame_time:10,\nrandom_seed:3,\n"), 0);
  std::vector<std::string> recorded;
  std::vector<Seeker*> seekers;
  setUpWorld(&recorded, &seekers);
  zp::GameManager::getInstance().run();
  // It is read before shutDown, to compare with the replay's count.
  const int recorded_steps = zp::GameManager::getInstance().getStepCount();
  zp::GameManager::getInstance().shutDown();
  unsetenv("ZEPHEL_RECORD");

  ASSERT_EQ(recorded.size(), 3u);
  const std::string file = zp_test::readFile(record_path);
  int passes_with_path_work = 0;
  // Each " path " in the file is a pass in which path work was recorded. More than one shows that
  // the searches were split over passes, which the replay must repeat exactly.
  for (size_t at = file.find(" path "); at != std::string::npos; at = file.find(" path ", at + 1))
    passes_with_path_work++;
  EXPECT_GT(passes_with_path_work, 1) << "the searches must span several passes to show anything\n" << file;

  log_path = dir + "/replay.log";
  setenv("ZEPHEL_LOG", log_path.c_str(), 1);
  setenv("ZEPHEL_REPLAY", record_path.c_str(), 1);
  ASSERT_EQ(zp::GameManager::getInstance().startUp(), 0);
  std::vector<std::string> replayed;
  seekers.clear();
  setUpWorld(&replayed, &seekers);
  zp::GameManager::getInstance().run();
  // Equal counts show that the searches ended at the same steps, as the recorded path work was
  // followed rather than the machine's speed.
  EXPECT_EQ(zp::GameManager::getInstance().getStepCount(), recorded_steps);
  zp::GameManager::getInstance().shutDown();
  EXPECT_EQ(replayed, recorded);
  // The game ended at the step one below the loop's count.
  EXPECT_TRUE(logged("Replayer::endRun(): Replay complete: the game ended at run 1, step " +
                     std::to_string(recorded_steps - 1) + ", as recorded."));
}

TEST_F(RecordReplay, AHeadlessReplayDoesNotWaitForTheClock) {
  // Twenty passes of a whole second each, had the loop slept.
  ASSERT_EQ(replay("zephel-replay 1\nengine 4.16\nseed 1\ncells 80 24\nframe_time 1000\n"
                   "config headless:true,frame_time:1000,\nrun 1\n19 key pressed Q\nend 1 19\n"),
            0);
  // A Player is needed for the Q at step 19 to end the game.
  new Player;
  zp::GameManager::getInstance().run();
  zp::GameManager::getInstance().shutDown();
  const std::string prefix = "GameManager::shutDown(): loop: 20 passes, mean period ";
  double mean_ms = -1;
  for (const std::string& m : messages())
    if (m.compare(0, prefix.size(), prefix) == 0) mean_ms = std::atof(m.c_str() + prefix.size());
  ASSERT_GE(mean_ms, 0) << "no loop statistics of 20 passes";
  // Twenty passes of 1000 ms would give a mean near 1000. Under 500 ms shows that the loop did not
  // wait out its frames.
  EXPECT_LT(mean_ms, 500);
  EXPECT_TRUE(logged("Replayer::endRun(): Replay complete: the game ended at run 1, step 19, as recorded."));
}

TEST_F(RecordReplay, AReplayStopsWhereTheRecordingCannotBeFollowedAndSaysWhy) {
  const struct {
    std::string name;
    std::string entries;
    // Steps start at 1, so -1 never matches, and the game is then ended only by the replayer.
    int quit_at;  // the step at which the game quits by itself, or -1
    // last_step is the step at which the replay stopped; the loop's count then reads one more.
    int last_step;
    std::vector<std::string> got;
    std::string line;
  } cases[] = {
      {"network",
       "run 1\n2 key pressed A\n5 network\n7 key pressed B\nend 1 9\n",
       -1,
       5,
       {"2 key 0 36"},
       "Replayer::stop(): The recording has a network event at run 1, step 5, which a replay cannot deliver. Replay "
       "stopped."},
      {"cut short",
       "run 1\n2 key pressed A\n6 key pressed B\n",
       -1,
       6,
       {"2 key 0 36", "6 key 0 37"},
       "Replayer::stop(): The recording ends at run 1, step 6, cut short before its game ended. Replay stopped."},
      {"runs on",
       "run 1\n2 key pressed A\nend 1 3\n",
       -1,
       4,
       {"2 key 0 36"},
       "Replayer::stop(): Run 1 went on past step 3, where the recorded run ended: the game no longer follows the "
       "recording. Replay stopped."},
      {"ends early",
       "run 1\n2 key pressed A\nend 1 5\n",
       2,
       2,
       {"2 key 0 36"},
       "Replayer::stop(): Run 1 ended at step 2; the recorded run ended at step 5: the game no longer follows the "
       "recording. Replay stopped."},
      {"ends before its input",
       "run 1\n2 key pressed A\n4 key pressed B\nend 1 4\n",
       3,
       3,
       {"2 key 0 36"},
       "Replayer::stop(): Run 1 ended at step 3, before the recording's line 9 (step 4): the game no longer follows "
       "the recording. Replay stopped."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(replay(HEADER + "config headless:true,frame_time:1,\n" + c.entries), 0);
    const int quit_at = c.quit_at;
    Player* p_player = new Player([quit_at](int step) {
      if (step == quit_at) zp::GameManager::getInstance().setGameOver(true);
    });
    zp::GameManager::getInstance().run();
    // For "network", the stop at step 5 leaves the count at 6; the B key of step 7 is never
    // delivered.
    EXPECT_EQ(zp::GameManager::getInstance().getStepCount(), c.last_step + 1);
    EXPECT_EQ(p_player->got, c.got) << "nothing after the stop is delivered";
    EXPECT_TRUE(zp::Replayer::getInstance().isStopped());
    // Every later run of the loop ends after one pass.
    zp::GameManager::getInstance().run();
    EXPECT_EQ(zp::GameManager::getInstance().getStepCount(), 1);
    zp::GameManager::getInstance().shutDown();
    std::vector<std::string> m = messages();
    // Exactly one stop line must be logged, even though the loop ran a second time after the stop.
    int stops = 0;
    for (const std::string& line : m)
      if (line.compare(0, 17, "Replayer::stop():") == 0) stops++;
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(logged(c.line));
  }
}

// Each case makes startUp return -1 and logs why; the check of the window size and frame time
// compares the recording with its own "config" line.
TEST_F(RecordReplay, AReplayThatCannotBeAppliedFailsStartUpWithTheReason) {
  const struct {
    std::string name;
    std::string text;
    std::string line;
  } cases[] = {
      {"another window", "zephel-replay 1\nengine 4.16\nseed 1\ncells 100 30\nframe_time 33\nconfig headless:true,\n",
       "Replayer::check(): Error! The recording's window is 100 x 30 cells; its configuration gives 80 x 24 here. "
       "Cannot replay."},
      {"another frame time",
       "zephel-replay 1\nengine 4.16\nseed 1\ncells 80 24\nframe_time 20\nconfig headless:true,frame_time:33,\n",
       "Replayer::check(): Error! The recording's frame time is 20 ms; its configuration gives 33 ms here. Cannot "
       "replay."},
      {"another version", "zephel-replay 9\n",
       "Replayer::load(): Error! Cannot replay: '$' line 1: format version 9 is not one this engine reads (it reads "
       "1)."},
      {"a garbled line", HEADER + "config headless:true,\nrun 1\n3 key pressed A\n4 kye pressed B\n",
       "Replayer::load(): Error! Cannot replay: '$' line 9: unknown entry 'kye' (key, text, mouse, button, close, "
       "path, network)."},
      {"a damaged character", HEADER + "config headless:true,\nrun 1\n3 text U+0041\n4 text U+00\n",
       "Replayer::load(): Error! Cannot replay: '$' line 9: 'U+00' is no character typed (U+ and its code point in "
       "hex, not a control character)."},
  };
  // shutDown follows each failed startUp, so that the next case starts from a manager that was
  // shut down.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(replay(c.text), -1);
    zp::GameManager::getInstance().shutDown();
    std::string line = c.line;
    // Only the first '$' is replaced, and each message holds at most one.
    if (line.find('$') != std::string::npos) line.replace(line.find('$'), 1, replay_path);
    EXPECT_TRUE(logged(line));
  }

  // ZEPHEL_REPLAY points at a file that does not exist. Since it is still set, start() replays it
  // and ignores the empty configuration.
  setenv("ZEPHEL_REPLAY", (dir + "/missing.zpr").c_str(), 1);
  EXPECT_EQ(start(""), -1);
  zp::GameManager::getInstance().shutDown();
  EXPECT_TRUE(logged("Replayer::load(): Error! Cannot replay: cannot open replay file '" + dir + "/missing.zpr'."));
}

TEST_F(RecordReplay, AFileThatCannotBeWrittenIsReportedAndTheGameRunsUnrecorded) {
  // The recording is refused at startUp, but startUp still succeeds and the game runs without it.
  setenv("ZEPHEL_RECORD", "/nonexistent-dir/game.zpr", 1);
  ASSERT_EQ(start(""), 0);
  EXPECT_FALSE(zp::Recorder::getInstance().isRecording());
  EXPECT_TRUE(logged(
      "Recorder::start(): Error! Cannot write replay file '/nonexistent-dir/game.zpr'. The game is not recorded."));
  zp::GameManager::getInstance().shutDown();

  // An empty ZEPHEL_RECORD turns off the configuration's recording.
  setenv("ZEPHEL_RECORD", "", 1);
  // The configuration asks for off.zpr, but the empty environment value overrides it.
  ASSERT_EQ(start("record:" + dir + "/off.zpr,\n"), 0);
  EXPECT_FALSE(zp::Recorder::getInstance().isRecording());
  zp::GameManager::getInstance().shutDown();
  // No content may have reached off.zpr.
  EXPECT_TRUE(zp_test::readFile(dir + "/off.zpr").empty());
}

TEST_F(RecordReplay, AReplayIsNeverRecordedOverItsOwnFile) {
  // A one-step game: the Q of step 1 ends it, as "end 1 1" records.
  const std::string text = HEADER + "config headless:true,frame_time:1,\nrun 1\n1 key pressed Q\nend 1 1\n";
  replay_path = zp_test::writeFile("replay.zpr", text);
  // The recording path is the very file being replayed.
  setenv("ZEPHEL_RECORD", replay_path.c_str(), 1);
  ASSERT_EQ(replay(text), 0);
  EXPECT_FALSE(zp::Recorder::getInstance().isRecording());
  EXPECT_TRUE(logged("GameManager::startUp(): Warning! Not recording into '" + replay_path +
                     "', the replay file being played."));
  new Player;
  zp::GameManager::getInstance().run();
  zp::GameManager::getInstance().shutDown();
  // The replay file is left exactly as it was written.
  EXPECT_EQ(zp_test::readFile(replay_path), text);
}

// The engine's stream is seeded with the seed std::srand gets, here taken from
// the clock: a game whose end depends on its draws ends at the same step in
// its replay, having drawn the same numbers.
TEST_F(RecordReplay, AReplayDrawsTheSameNumbersFromTheEnginesStream) {
  // A value under 50 after more than five draws ends the game; 500 draws is a cap. play shuts down
  // itself, so one configuration serves the recording and the replay.
  auto play = [](std::vector<int>* p_drawn) {
    new Player([p_drawn](int) {
      const int value = zp::Random::getInstance().between(0, 999);
      p_drawn->push_back(value);
      if ((value < 50 && p_drawn->size() > 5) || p_drawn->size() == 500)
        zp::GameManager::getInstance().setGameOver(true);
    });
    zp::GameManager::getInstance().run();
    zp::GameManager::getInstance().shutDown();
  };
  const std::string record_path = dir + "/drawn.zpr";
  setenv("ZEPHEL_RECORD", record_path.c_str(), 1);
  ASSERT_EQ(start("frame_time:1,\nrandom_seed:0,\n"), 0);
  std::vector<int> recorded;
  play(&recorded);
  unsetenv("ZEPHEL_RECORD");
  ASSERT_GT(recorded.size(), 5u);

  const std::string file = zp_test::readFile(record_path);
  // The number just after "\nseed " in the header, whose 6 characters the offset skips.
  const size_t at = file.find("\nseed ");
  ASSERT_NE(at, std::string::npos);
  const long long seed = std::atoll(file.c_str() + at + 6);
  // A fresh stream with the recorded seed must draw the same values. This shows that the engine's
  // stream was seeded with the seed that was recorded.
  zp::Random expected(static_cast<unsigned int>(seed));
  for (int value : recorded) EXPECT_EQ(value, expected.between(0, 999));

  setenv("ZEPHEL_REPLAY", record_path.c_str(), 1);
  ASSERT_EQ(zp::GameManager::getInstance().startUp(), 0);
  std::vector<int> replayed;
  play(&replayed);
  EXPECT_EQ(replayed, recorded);
}

// A game saves the stream with its objects' attributes mid-game; put back,
// the stream draws again what the game drew after the save.
TEST_F(RecordReplay, TheEnginesStreamSavedMidGameAndPutBackDrawsOnAsTheGameDid) {
  ASSERT_EQ(start("frame_time:1,\nrandom_seed:31,\n"), 0);
  // The stream started by startUp has the same state as one made with the configured seed 31.
  EXPECT_TRUE(zp::Random::getInstance() == zp::Random(31));
  std::string saved;
  std::vector<int> after_save;
  Player* p_player = nullptr;
  p_player = new Player([&](int step) {
    // Saved at step 4, before that step's draw, so after_save starts with the first value drawn
    // after the save. Steps 4 to 12 give the 9 values checked below.
    if (step == 4) saved = p_player->serialize("POSITION,TYPE,") + zp::Random::getInstance().serialize();
    const int value = zp::Random::getInstance().between(1, 100);
    if (step >= 4) after_save.push_back(value);
    if (step == 12) zp::GameManager::getInstance().setGameOver(true);
  });
  zp::GameManager::getInstance().run();
  zp::GameManager::getInstance().shutDown();
  ASSERT_EQ(after_save.size(), 9u);

  // The saved text holds the object's attributes and then the stream; deserialize must find the
  // stream's part in it and return 0.
  zp::Random loaded;
  ASSERT_EQ(loaded.deserialize(saved), 0) << saved;
  std::vector<int> again;
  for (size_t i = 0; i < after_save.size(); i++) again.push_back(loaded.between(1, 100));
  EXPECT_EQ(again, after_save);
}

// Keys recorded set timers of a random length; replayed, the timers fire at
// the same steps and the game ends where the recording did.
TEST_F(RecordReplay, TimersSetByRecordedInputFireAtTheSameStepsInTheReplay) {
  class Alarm : public zp::Object {
   public:
    explicit Alarm(std::vector<std::string>* p_fired) : p_fired(p_fired) {
      setSolidness(zp::SPECTRAL);
      registerInterest(zp::KEYBOARD_EVENT);
    }
    int eventHandler(const zp::Event* p_e) override {
      const int step = zp::GameManager::getInstance().getStepCount();
      if (const auto* p_key = dynamic_cast<const zp::EventKeyboard*>(p_e)) {
        // Each key press sets a timer of 1 to 9 steps drawn from the stream. Its name holds the
        // step at which it was set, so a fired name shows both steps.
        if (p_key->getKeyboardAction() == zp::Keyboard::KEY_PRESSED)
          zp::WorldManager::getInstance().setTimer(this, zp::Random::getInstance().between(1, 9),
                                                   "set at " + std::to_string(step));
        return 1;
      }
      if (const auto* p_timer = dynamic_cast<const zp::EventTimer*>(p_e)) {
        p_fired->push_back(std::to_string(step) + ": " + p_timer->getName());
        // The third timer to fire ends the game, so the game's length depends on the drawn
        // lengths.
        if (p_fired->size() == 3) zp::GameManager::getInstance().setGameOver(true);
        return 1;
      }
      return 0;
    }

   private:
    std::vector<std::string>* p_fired;
  };

  const std::string record_path = dir + "/alarms.zpr";
  setenv("ZEPHEL_RECORD", record_path.c_str(), 1);
  ASSERT_EQ(start("frame_time:1,\nrandom_seed:0,\n"), 0);
  std::vector<std::string> recorded;
  new Alarm(&recorded);
  // Key presses are delivered at steps 1, 3 and 4, one for each timer.
  new Player([](int step) {
    if (step == 1 || step == 3 || step == 4) {
      zp::EventKeyboard key;
      key.setKey(zp::Keyboard::SPACE);
      key.setKeyboardAction(zp::Keyboard::KEY_PRESSED);
      zp::InputManager::getInstance().deliver(&key);
    }
  });
  zp::GameManager::getInstance().run();
  const int recorded_steps = zp::GameManager::getInstance().getStepCount();
  zp::GameManager::getInstance().shutDown();
  unsetenv("ZEPHEL_RECORD");
  ASSERT_EQ(recorded.size(), 3u);

  log_path = dir + "/replay.log";
  setenv("ZEPHEL_LOG", log_path.c_str(), 1);
  setenv("ZEPHEL_REPLAY", record_path.c_str(), 1);
  ASSERT_EQ(zp::GameManager::getInstance().startUp(), 0);
  std::vector<std::string> replayed;
  // Only an Alarm runs in the replay: its key presses come from the recording alone.
  new Alarm(&replayed);
  zp::GameManager::getInstance().run();
  EXPECT_EQ(zp::GameManager::getInstance().getStepCount(), recorded_steps);
  zp::GameManager::getInstance().shutDown();
  EXPECT_EQ(replayed, recorded);
  EXPECT_TRUE(logged("Replayer::endRun(): Replay complete: the game ended at run 1, step " +
                     std::to_string(recorded_steps - 1) + ", as recorded."));
}

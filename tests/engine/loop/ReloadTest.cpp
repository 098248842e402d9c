// Reloading while the game runs: a headless game runs its real loop, files
// are edited on disk between its passes as an editor would, and what the
// next frames show (the headless display's cells), the settings in force and
// the log are read back.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Clock.h>
#include <zephel/core/Config.h>
#include <zephel/core/LogManager.h>
#include <zephel/events/EventStep.h>
#include <zephel/graphics/Animation.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/graphics/Sprite.h>
#include <zephel/loop/GameManager.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/Object.h>
#include "LogCapture.h"
#include "loop/Reloader.h"

namespace {

namespace fs = std::filesystem;

// A sprite file of one-row frames, each as wide as the first.
std::string spriteText(const std::vector<std::string>& frames) {
  std::string text = "<HEADER>\nframes " + std::to_string(frames.size()) + "\nwidth " +
                     std::to_string(frames.front().size()) + "\nheight 1\ncolor white\n</HEADER>\n<BODY>\n";
  // Each frame's single row is followed by its own end line.
  for (const std::string& frame : frames) text += frame + "\nend\n";
  return text + "</BODY>\n<FOOTER>\nversion 1\n</FOOTER>\n";
}

void write(const std::string& path, const std::string& text) {
  // The temporary stream is destroyed at the end of the statement, which closes the file, so the
  // whole text is on disk before the loop's next pass can look at it; trunc makes a shorter text
  // replace a longer one completely.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Calls the test's function on every step event.
class StepHook : public zp::Object {
 public:
  // Registers for step events so that the hook runs once for every pass of the loop.
  StepHook() {
    setType("StepHook");
    setSolidness(zp::SPECTRAL);
    registerInterest(zp::STEP_EVENT);
  }
  int eventHandler(const zp::Event* p_e) override {
    // Returns 0 when no function is set, so steps between scripts pass through without effect.
    if (p_e->getType() != zp::STEP_EVENT || !on_step) return 0;
    on_step(dynamic_cast<const zp::EventStep*>(p_e)->getStepCount());
    return 1;
  }
  std::function<void(int)> on_step;
};

// One part of a test's script: done once, then waited on, pass after pass.
struct Phase {
  // act runs once, on the step the phase begins; done is checked on each later step, and the next
  // phase is acted on the same step that this one's done first returns true.
  std::function<void()> act;
  std::function<bool()> done;
};

class ReloadRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each run gets its own directory, and the environment points the engine's log and
    // configuration there before start() calls startUp.
    dir = zp_test::tempDir();
    config_path = dir + "/zp-config.txt";
    log_path = dir + "/zephel.log";
    fs::create_directories(dir + "/sprites");
    hero_path = dir + "/sprites/hero.txt";
    setenv("ZEPHEL_LOG", log_path.c_str(), 1);
    setenv("ZEPHEL_CONFIG", config_path.c_str(), 1);
    // Unset so that only a case that sets ZEPHEL_RELOAD itself sees it.
    unsetenv("ZEPHEL_RELOAD");
    // The log is read back while the game runs.
    zp::LogManager::getInstance().setFlush(true);
  }
  void TearDown() override {
    zp::GameManager& game_manager = zp::GameManager::getInstance();
    // The game may never have started, or a case may already have shut it down.
    if (game_manager.isStarted()) game_manager.shutDown();
    unsetenv("ZEPHEL_LOG");
    unsetenv("ZEPHEL_CONFIG");
    unsetenv("ZEPHEL_RELOAD");
  }

  // Starts a headless game of 10 ms passes with these items on top, and the
  // hero's sprite loaded from its file.
  int start(const std::string& config, const std::vector<std::string>& hero_frames = {"abc"}) {
    // The configuration items are one key:value, pair per line, with the caller's items after the
    // headless and 10 ms frame settings.
    write(config_path, "headless:true,\nframe_time:10,\n" + config);
    // startUp must succeed before the hero's file is written and loaded; the result is -1 if it
    // fails, and otherwise whatever loadSprite returns, which the cases expect to be 0.
    if (zp::GameManager::getInstance().startUp() != 0) return -1;
    write(hero_path, spriteText(hero_frames));
    // Each start makes a new hook, which runScript drives through on_step.
    p_hook = new StepHook();
    return zp::ResourceManager::getInstance().loadSprite(hero_path, "hero");
  }

  // An object showing the hero at (10, 5).
  zp::Object* newHero() {
    // The hero sits at (10, 5), so row(5) shows it: a 3-wide frame appears from column 9 and a
    // 5-wide frame from column 8, since the sprite is centred on x 10.
    zp::Object* p_hero = new zp::Object();
    p_hero->setSolidness(zp::SPECTRAL);
    p_hero->setSprite("hero");
    p_hero->setPosition(zp::Vector(10, 5));
    return p_hero;
  }

  // Runs the loop through the phases, each acted at a step and waited on
  // until done, calling each on every step; false when the steps ran out
  // first.
  bool runScript(const std::vector<Phase>& phases, const std::function<void(int)>& each = nullptr,
                 int most_steps = 600) {
    // phase indexes the phase currently under way, and acted records whether its act has run yet.
    size_t phase = 0;
    bool acted = false;
    // The lambda captures locals by reference and is cleared once run returns, so no call reaches
    // them after they are gone.
    p_hook->on_step = [&](int step) {
      if (each) each(step);
      // Trace for passes(3) as the first phase: step 1 acts it, steps 2, 3 and 4 count down 2, 1,
      // 0, and step 4 moves on and acts the next phase.
      if (phase < phases.size() && acted && phases[phase].done()) {
        phase++;
        acted = false;
      }
      if (phase < phases.size() && !acted) {
        phases[phase].act();
        acted = true;
      }
      // Ends the loop when every phase is done or at most_steps; 600 steps of 10 ms is about six
      // seconds.
      if (phase == phases.size() || step >= most_steps) zp::GameManager::getInstance().setGameOver(true);
    };
    zp::GameManager::getInstance().run();
    p_hook->on_step = nullptr;
    // True only when every phase finished before the step limit.
    return phase == phases.size();
  }

  // Waits this many more passes.
  static Phase passes(int count) {
    // The count lives behind a shared pointer, so copies of the Phase and of its std::function all
    // decrement one counter; passes(1) is done at its first check.
    auto left = std::make_shared<int>(count);
    return {[] {}, [left] { return --*left <= 0; }};
  }

  // The characters of a row of the last frame shown, spaces where none.
  static std::string row(int y) {
    std::string text;
    // Reads 80 columns; a cell that cannot be read or holds a character outside 1 to 127 counts as
    // a space.
    for (int x = 0; x < 80; x++) {
      zp::ScreenCell cell;
      const bool read = zp::DisplayManager::getInstance().getScreenCell(x, y, cell);
      text += read && cell.ch > 0 && cell.ch < 128 ? static_cast<char>(cell.ch) : ' ';
    }
    // Trailing spaces are dropped; for an all-blank row find_last_not_of gives npos, and npos + 1
    // wraps to 0, which gives an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  std::vector<std::string> messages() const { return zp_test::logMessages(log_path); }
  int countLogged(const std::string& message) const {
    int count = 0;
    for (const std::string& line : messages())
      if (line == message) count++;
    return count;
  }
  std::function<bool()> isLogged(const std::string& message) const {
    // Captures the message by value and reads the log again on every call, so it can serve as a
    // phase's done check.
    return [this, message] { return countLogged(message) > 0; };
  }
  int countContaining(const std::string& part) const {
    int count = 0;
    for (const std::string& line : messages())
      if (line.find(part) != std::string::npos) count++;
    return count;
  }

  std::string dir;
  std::string config_path;
  std::string log_path;
  std::string hero_path;
  StepHook* p_hook = nullptr;
};

}  // namespace

TEST_F(ReloadRun, ASpriteEditedWhileTheGameRunsShowsFromTheNextFrameInTheSameSprite) {
  // Three frames let the frozen object sit on index 2, which the one-frame edit no longer has.
  ASSERT_EQ(start("reload:true,\n", {"a1a", "a2a", "a3a"}), 0);
  EXPECT_EQ(countLogged("GameManager::startUp(): Reloading changed files, watched with inotify."), 1);
  // Kept so the checks can show that the same Sprite object is updated in place rather than
  // replaced.
  zp::Sprite* p_before = zp::ResourceManager::getInstance().getSprite("hero");
  // Frozen on its last frame, which the new file no longer has.
  zp::Object* p_frozen = newHero();
  zp::Animation animation = p_frozen->getAnimation();
  animation.setIndex(2);
  // A slowdown count of -1 holds the animation on its current frame.
  animation.setSlowdownCount(-1);
  p_frozen->setAnimation(animation, false);
  // The box a game set itself stays; the sprite's own box follows the sprite.
  zp::Object* p_boxed = newHero();
  // Placed on row 8 so that row 5 shows only the frozen hero.
  p_boxed->setPosition(zp::Vector(10, 8));
  const zp::Box own_box(zp::Vector(-4, -1), 8, 2);
  p_boxed->setBox(own_box);

  const std::string reloaded = "RM::reloadSprite(): Sprite 'hero' reloaded from '" + hero_path + "'.";
  std::vector<std::string> rows;
  std::vector<int> changes;
  int edited_at = -1;
  // Three passes, then the edit followed by a wait for the reload message, then four more passes;
  // every step records row 5 and the sprite's change count.
  const bool finished = runScript({passes(3),
                                   {[&] {
                                      // each runs before the phases on every step, so this is the
                                      // index of the row recorded on the step that writes the
                                      // file.
                                      edited_at = static_cast<int>(rows.size()) - 1;
                                      write(hero_path, spriteText({"XYZWV"}));
                                    },
                                    isLogged(reloaded)},
                                   passes(4)},
                                  [&](int) {
                                    rows.push_back(row(5));
                                    changes.push_back(p_before->getChangeCount());
                                  });
  ASSERT_TRUE(finished);

  EXPECT_EQ(countLogged(reloaded), 1);
  EXPECT_EQ(zp::ResourceManager::getInstance().getSprite("hero"), p_before);
  EXPECT_EQ(p_frozen->getAnimation().getSprite(), p_before);
  // The edit left one frame, and the reload kept the label.
  EXPECT_EQ(p_before->getFrameCount(), 1);
  EXPECT_EQ(p_before->getLabel(), "hero");
  // Steps see the frame shown by the pass before them, drawn in the pass
  // before that: the pass that reloaded drew the new frames, and the step
  // after the next shows them.
  size_t reloaded_at = 0;
  while (reloaded_at < changes.size() && changes[reloaded_at] == 0) reloaded_at++;
  ASSERT_LT(reloaded_at + 1, rows.size());
  ASSERT_GT(static_cast<int>(reloaded_at), edited_at);
  // The first two rows are not checked; every later row shows the old last frame up to reloaded_at
  // and the new frame after it.
  for (size_t i = 2; i < rows.size(); i++) {
    const bool shows_new = i > reloaded_at;
    EXPECT_EQ(rows[i], shows_new ? "        XYZWV" : "         a3a") << "step " << i;
  }
  // The index falls back to 0 because frame 2 is gone, while the frozen slowdown of -1 stays.
  EXPECT_EQ(p_frozen->getAnimation().getIndex(), 0);
  EXPECT_EQ(p_frozen->getAnimation().getSlowdownCount(), -1);
  // The sprite's box follows the new width: 5 by 1, centred, starts at (-2.5, -0.5).
  EXPECT_EQ(p_frozen->getBox(), zp::Box(zp::Vector(-2.5f, -0.5f), 5, 1));
  EXPECT_EQ(p_boxed->getBox(), own_box);
}

TEST_F(ReloadRun, ABrokenEditKeepsTheOldFramesAndIsLoggedOnceUntilItIsFixed) {
  ASSERT_EQ(start("reload:true,\n"), 0);
  newHero();
  const std::string broken = "RM::loadSprite(): Error! '" + hero_path +
                             "' line 8: row 1 of frame 1 is 4 characters wide, the header's width is 3.";
  const std::string kept = "RM::reloadSprite(): Sprite 'hero' kept as it was.";
  const std::string reloaded = "RM::reloadSprite(): Sprite 'hero' reloaded from '" + hero_path + "'.";
  std::vector<std::string> rows_while_broken;
  bool broken_seen = false;
  const bool finished = runScript({passes(3),
                                   {[&] {
                                      std::string text = spriteText({"abc"});
                                      // Only the row changes, so the header still declares width
                                      // 3.
                                      text.replace(text.find("abc"), 3, "abcd");
                                      write(hero_path, text);
                                    },
                                    isLogged(kept)},
                                   {[&] { broken_seen = true; }, [] { return true; }},
                                   // Long past the quiet time: nothing is read again while nothing changes.
                                   passes(30),
                                   {[&] {
                                      // Cleared before the fix is written, so that only rows shown
                                      // while the file was broken are checked.
                                      broken_seen = false;
                                      write(hero_path, spriteText({"def"}));
                                    },
                                    isLogged(reloaded)},
                                   passes(3)},
                                  [&](int) {
                                    if (broken_seen) rows_while_broken.push_back(row(5));
                                  });
  ASSERT_TRUE(finished);
  // One error and one kept message after more than 30 passes show that the unchanged broken file
  // is not read again.
  EXPECT_EQ(countLogged(broken), 1);
  EXPECT_EQ(countLogged(kept), 1);
  EXPECT_EQ(countLogged("RM::loadSprite(): Sprite 'hero' not loaded."), 0);
  ASSERT_GE(rows_while_broken.size(), 30u);
  for (const std::string& shown : rows_while_broken) EXPECT_EQ(shown, "         abc");
  EXPECT_EQ(row(5), "         def");
  EXPECT_EQ(countLogged(reloaded), 1);
}

TEST_F(ReloadRun, AFileRemovedKeepsItsSpriteUntilItIsPutBack) {
  ASSERT_EQ(start("reload:true,\n"), 0);
  newHero();
  const std::string gone =
      "GameManager::run(): Warning! '" + hero_path + "' is gone; what it gave is kept until it is back.";
  const std::string reloaded = "RM::reloadSprite(): Sprite 'hero' reloaded from '" + hero_path + "'.";
  const bool finished = runScript({passes(3),
                                   {[&] { fs::remove(hero_path); }, isLogged(gone)},
                                   passes(20),
                                   {[&] { write(hero_path, spriteText({"new"})); }, isLogged(reloaded)},
                                   passes(3)});
  ASSERT_TRUE(finished);
  EXPECT_EQ(countLogged(gone), 1);
  // Removing the file must log no error.
  EXPECT_EQ(countContaining("Error!"), 0);
  EXPECT_EQ(row(5), "         new");
  EXPECT_EQ(countLogged(reloaded), 1);
}

TEST_F(ReloadRun, AnEditorsSaveInSeveralWritesIsReadOnceWhole) {
  ASSERT_EQ(start("reload:true,\n"), 0);
  newHero();
  const std::string reloaded = "RM::reloadSprite(): Sprite 'hero' reloaded from '" + hero_path + "'.";
  // A separate file, renamed over the hero's file in a single step, as some editors save.
  const std::string swap_path = dir + "/sprites/.hero.txt.swp";
  const std::string first = spriteText({"one"});
  const std::string second = spriteText({"two"});
  // Declared outside the script, so the stream stays open across the phases that write through it.
  std::ofstream in_place;
  // A pass apart each, well within the quiet time.
  const bool finished =
      runScript({passes(3),
                 // Truncated, written in part, then saved whole to a file renamed over it.
                 {[&] { write(hero_path, ""); }, [] { return true; }},
                 {[&] { write(hero_path, first.substr(0, 30)); }, [] { return true; }},
                 {[&] {
                    write(swap_path, first);
                    fs::rename(swap_path, hero_path);
                  },
                  isLogged(reloaded)},
                 passes(3),
                 // Truncated in place and written in three pieces on one open file.
                 {[&] { in_place.open(hero_path, std::ios::binary | std::ios::trunc); }, [] { return true; }},
                 {[&] { in_place << second.substr(0, 20) << std::flush; }, [] { return true; }},
                 {[&] { in_place << second.substr(20, 20) << std::flush; }, [] { return true; }},
                 {[&] {
                    in_place << second.substr(40);
                    in_place.close();
                  },
                  [&] { return countLogged(reloaded) == 2; }},
                 passes(3)});
  ASSERT_TRUE(finished);
  // Exactly two reloads and no error show that no truncated or partial state was ever parsed.
  EXPECT_EQ(countLogged(reloaded), 2);
  EXPECT_EQ(countContaining("Error!"), 0);
  EXPECT_EQ(row(5), "         two");
}

TEST_F(ReloadRun, AConfigurationEditAppliesWhatCanChangeAndNamesWhatNeedsARestart) {
  // The title is set to One here so that the edit's change to Two can be seen to wait for a
  // restart.
  ASSERT_EQ(start("reload:true,\nwindow_background_color:blue,\nwindow_title:One,\n"), 0);
  const std::string applied = "Config::reloadConfig(): '" + config_path +
                              "' reloaded; applied: window_background_color, frame_time, log_level.";
  const std::string restart = "Config::reloadConfig(): Warning! These keys need a restart: window_title.";
  zp::Clock clock;
  int slow_since = -1;
  std::vector<int> times;
  const bool finished =
      runScript({passes(3),
                 {[&] {
                    // Changes the frame time, the background colour and the log level; the hex
                    // colour #102030 becomes Rgba(16, 32, 48, 255).
                    write(config_path,
                          "headless:true,\n# slower\nframe_time:20,\nreload:true,\nwindow_background_color:#102030,\n"
                          "window_title:Two,\nlog_level:1,\n");
                  },
                  isLogged(applied)},
                 {[&] { slow_since = static_cast<int>(times.size()); }, [] { return true; }},
                 passes(10)},
                [&](int) { times.push_back(clock.split()); });
  ASSERT_TRUE(finished);
  EXPECT_EQ(countLogged(applied), 1);
  EXPECT_EQ(countLogged(restart), 1);
  zp::Config& config = zp::Config::getInstance();
  EXPECT_EQ(zp::DisplayManager::getInstance().getBackgroundColor(), zp::Rgba(16, 32, 48, 255));
  EXPECT_EQ(config.getWindowBackground(), zp::Rgba(16, 32, 48, 255));
  EXPECT_EQ(zp::GameManager::getInstance().getFrameTime(), 20);
  EXPECT_EQ(zp::LogManager::getInstance().getLogLevel(), 1);
  // The title needs a restart, so it keeps its starting value.
  EXPECT_EQ(config.getWindowTitle(), "One");
  // The loop now sleeps 20 ms a pass: ten passes take 200 ms, less what
  // the first takes off for an oversleep before it; at 10 ms, 100.
  ASSERT_GE(slow_since, 0);
  ASSERT_GE(static_cast<int>(times.size()), slow_since + 10);
  // Ten passes of 20 ms take about 200 ms, measured in microseconds, and the bound of 180000
  // leaves room for the first pass being shortened; at 10 ms the same passes would take about
  // 100000.
  EXPECT_GE(times[static_cast<size_t>(slow_since) + 10] - times[static_cast<size_t>(slow_since)], 180000);
}

TEST_F(ReloadRun, AConfigurationThatDoesNotReadChangesNothingAndIsLoggedOnce) {
  // The game is started once and then run again for each edit, so log counts add up across edits
  // and each expected line must appear exactly once overall.
  ASSERT_EQ(start("reload:true,\nwindow_background_color:blue,\n"), 0);
  const std::string good = "headless:true,\nframe_time:10,\nreload:true,\nwindow_background_color:blue,\n";
  struct Edit {
    std::string text;  // the file as edited; empty removes it
    std::vector<std::string> logged;
  };
  const Edit edits[] = {
      {"headless:true,\nframe_time:30,\nreload:true,\nwindow_background_color:blu,\n",
       {"loadConfig(): Unsupported window color 'blu'",
        "Config::reloadConfig(): Error! '" + config_path +
            "' line 4: the value of 'window_background_color' is refused. Settings kept."}},
      {"headless:true,\nframe_time:30\nwindow_background_color:red,\n",
       {"Config::reloadConfig(): Error! '" + config_path +
        "' line 2: 'frame_time:30' is not 'key:value,'. Settings kept."}},
      {"", {"GameManager::run(): Warning! '" + config_path + "' is gone; what it gave is kept until it is back."}},
  };
  for (const Edit& edit : edits) {
    // Tags any failure with the last expected line of the edit under way.
    SCOPED_TRACE(edit.logged.back());
    // Every run begins from the starting text; the final check expects no successful reload
    // message across all the edits.
    write(config_path, good);
    const bool finished = runScript({passes(2),
                                     {[&] {
                                        if (edit.text.empty())
                                          fs::remove(config_path);
                                        else
                                          write(config_path, edit.text);
                                      },
                                      isLogged(edit.logged.back())},
                                     passes(20)});
    ASSERT_TRUE(finished);
    for (const std::string& line : edit.logged) EXPECT_EQ(countLogged(line), 1) << line;
    // Both the background colour and the frame time keep their starting values, so the refused
    // frame_time of 30 was not applied.
    EXPECT_EQ(zp::DisplayManager::getInstance().getBackgroundColor(), zp::Rgba(zp::BLUE));
    EXPECT_EQ(zp::GameManager::getInstance().getFrameTime(), 10);
  }
  EXPECT_EQ(countContaining("Config::reloadConfig(): '"), 0);
}

TEST_F(ReloadRun, NothingIsWatchedUnlessTheConfigurationOrTheEnvironmentSaysSo) {
  struct Case {
    const char* config;
    const char* env;  // ZEPHEL_RELOAD, or null for unset
    bool reloads;
  };
  // ZEPHEL_RELOAD takes precedence when it is set: "1" turns reloading on with nothing in the
  // configuration, and "0" turns it off despite reload:true.
  const Case cases[] = {
      {"", nullptr, false},
      {"reload:false,\n", nullptr, false},
      {"", "1", true},
      {"reload:true,\n", "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.config) + " ZEPHEL_RELOAD=" + (c.env != nullptr ? c.env : "(unset)"));
    if (c.env != nullptr)
      setenv("ZEPHEL_RELOAD", c.env, 1);
    else
      unsetenv("ZEPHEL_RELOAD");
    ASSERT_EQ(start(c.config), 0);
    newHero();
    ASSERT_TRUE(runScript({passes(3),
                           {[&] { write(hero_path, spriteText({"new"})); }, [] { return true; }},
                           // Three times the quiet time.
                           passes(30)}));
    // Each start-up writes the log afresh.
    EXPECT_EQ(countLogged("GameManager::startUp(): Reloading changed files, watched with inotify."), c.reloads ? 1 : 0);
    EXPECT_EQ(countLogged("RM::reloadSprite(): Sprite 'hero' reloaded from '" + hero_path + "'."), c.reloads ? 1 : 0);
    EXPECT_EQ(row(5), c.reloads ? "         new" : "         abc");
    EXPECT_EQ(zp::Config::getInstance().getReload(), c.reloads);
    // Shut down after each case so that the next start begins afresh, and TearDown then has
    // nothing to shut down.
    zp::GameManager::getInstance().shutDown();
  }
}

// Where inotify cannot be had, the modification times are polled: the same
// edits are taken the same way.
class ReloadPolled : public zp_test::LogCapture {};

TEST_F(ReloadPolled, ASpriteEditedIsReloadedOnceTheFileIsQuiet) {
  ASSERT_EQ(zp::ResourceManager::getInstance().startUp(), 0);
  const std::string path = zp_test::tempDir() + "/polled.txt";
  write(path, spriteText({"abc"}));
  ASSERT_EQ(zp::ResourceManager::getInstance().loadSprite(path, "polled"), 0);
  zp::Sprite* p_sprite = zp::ResourceManager::getInstance().getSprite("polled");
  // Constructed with false, this reloader does not use inotify, as the next check confirms.
  zp::Reloader reloader(false);
  EXPECT_FALSE(reloader.usesInotify());
  // Steps once before any edit.
  reloader.step();

  const std::string reloaded = "RM::reloadSprite(): Sprite 'polled' reloaded from '" + path + "'.";
  write(path, spriteText({"ab"}));
  zp::Clock clock;
  // Edited again before it was quiet: read once, the last edit.
  while (clock.split() < 50000) reloader.step();
  write(path, spriteText({"abcd"}));
  EXPECT_FALSE(logged(reloaded));
  while (!logged(reloaded) && clock.split() < 3000000) reloader.step();
  // At least 150 ms pass before the reload is logged, because each edit starts the wait for quiet
  // again.
  EXPECT_GE(clock.split(), 150000);
  EXPECT_EQ(countLogged(reloaded), 1);
  // A width of 4 with d in column 3 shows that the last edit was read, not "ab".
  EXPECT_EQ(p_sprite->getWidth(), 4);
  EXPECT_EQ(p_sprite->getFrame(0).getCharacter(3, 0), U'd');
  zp::ResourceManager::getInstance().shutDown();
}

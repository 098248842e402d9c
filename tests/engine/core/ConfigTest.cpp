/*
 * Tests the attribute parser and the configuration singleton. match reads "key:value," items and
 * strips white space; with empty text, it reads a cache of the last parse. matchKeepingSpaces
 * reads the same items but keeps inner spaces and never touches that cache. The ConfigFile fixture
 * resets Config, writes a file, points ZEPHEL_CONFIG at it and calls loadConfig(""), then checks
 * the getters and the exact log lines. Environment variables such as ZEPHEL_DISPLAY are set before
 * each load and unset after it, because Config is one shared instance and later tests would
 * otherwise see them.
 */
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Config.h>
#include <zephel/core/LogManager.h>
#include <zephel/core/utility.h>
#include "LogCapture.h"

// Each case parses its own text, so the cache left by one case never feeds the next.
TEST(Match, ReadsAttributeTextByItsRules) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"a:1,b:2,", "b", "2"},
      {"a:1,b:2,", "c", ""},
      {"a : 1 , b : x y ,", "b", "xy"},  // white space is removed everywhere
      {"k:v:w,", "k", "v"},              // after a second colon, lost
      {"k,", "k", ""},
      {"k:,", "k", ""},
      {":v,", "v", ""},         // leading colons are skipped
      {"x:1,x:2,", "x", "1"},   // the first occurrence wins
      {"a:1,,,b:2", "b", "2"},  // empty items skipped, no final comma
      {"A:1,a:2,", "a", "2"},   // case matters
      {"\ta:\n1\r,", "a", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(zp::match(c.text, c.key), c.value) << c.text << " / " << c.key;
}

TEST(Match, AnEmptyTextLooksUpTheLastParse) {
  EXPECT_EQ(zp::match("", "a"), "");  // nothing parsed yet
  // An empty key finds nothing but still fills the cache with a and b for the next two lookups.
  EXPECT_EQ(zp::match("a:7,b:8,", ""), "");
  EXPECT_EQ(zp::match("", "a"), "7");
  EXPECT_EQ(zp::match("", "b"), "8");
  EXPECT_EQ(zp::match("   ", "a"), "");  // three spaces: an empty parse replaces the cache
  EXPECT_EQ(zp::match("", "a"), "");
}

TEST(Match, TheVariantKeepingSpacesFindsTheSameItemWithItsInnerSpaces) {
  struct Case {
    std::string text;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"a:1,b:2,", "b", "2"},
      {"a:1,b:2,", "c", ""},
      {"a : 1 , b : x y ,", "b", "x y"},           // inner white space kept, the outer dropped
      {"p: 1 \t 2 |3\n\n4| ,", "p", "1 2 |3 4|"},  // each run as one space
      {"k:v w:x,", "k", "v w"},                    // after a second colon, lost
      {"k,", "k", ""},
      {"k:,", "k", ""},
      {":v,", "v", ""},
      {"x:1,x:2,", "x", "1"},
      {"a:1,,,b:2", "b", "2"},
      {"A:1,a:2,", "a", "2"},
      {"k e y:v,", "key", "v"},                 // keys are read without their white space, as match() reads them
      {std::string("a:1,\0b:2,", 9), "b", ""},  // the text ends at a null character, as for match()
  };
  for (const Case& c : cases) EXPECT_EQ(zp::matchKeepingSpaces(c.text, c.key), c.value) << c.text << " / " << c.key;
}

// After matchKeepingSpaces parses its own text, the cache still holds the first parse. b is not
// found, and path reads "12|", stripped as match strips it.
TEST(Match, TheVariantKeepingSpacesLeavesTheParseCacheAlone) {
  EXPECT_EQ(zp::match("a:7,path:1 2|,", ""), "");
  EXPECT_EQ(zp::matchKeepingSpaces("b:8,path:3 4|,", "path"), "3 4|");
  EXPECT_EQ(zp::match("", "a"), "7");
  EXPECT_EQ(zp::match("", "b"), "");
  EXPECT_EQ(zp::match("", "path"), "12|");
}

namespace {

class ConfigFile : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    // Config is a singleton shared by all tests, so each test starts from the defaults.
    zp::Config::getInstance().reset();
    config_path = zp_test::tempDir() + "/zp-config.txt";
  }
  void TearDown() override {
    // Unset so that no later test reads this test's temporary file.
    unsetenv("ZEPHEL_CONFIG");
    LogCapture::TearDown();
  }
  void load(const std::string& contents) {
    std::ofstream(config_path) << contents;
    setenv("ZEPHEL_CONFIG", config_path.c_str(), 1);
    // With empty text, loadConfig reads the file named by ZEPHEL_CONFIG; every test here depends
    // on that.
    zp::Config::getInstance().loadConfig("");
  }
  std::string config_path;
};

}  // namespace

TEST_F(ConfigFile, MissingFileKeepsEveryDefault) {
  setenv("ZEPHEL_CONFIG", "/nonexistent/dir/zp-config.txt", 1);
  zp::Config& config = zp::Config::getInstance();
  config.loadConfig("");
  EXPECT_EQ(config.getWindowHorizontalPixels(), 1024);
  EXPECT_EQ(config.getWindowVerticalPixels(), 768);
  EXPECT_EQ(config.getWindowHorizontalChars(), 80);
  EXPECT_EQ(config.getWindowVerticalChars(), 24);
  EXPECT_EQ(config.getWindowStyle(), 5);
  EXPECT_EQ(config.getWindowBackgroundColor(), 0);
  EXPECT_EQ(config.getFrameTime(), 33);
  EXPECT_FLOAT_EQ(config.getFontScale(), 2.0f);
  EXPECT_EQ(config.getWindowTitle(), "Zephel");
  EXPECT_FALSE(config.getShowMouse());
  EXPECT_FALSE(config.getHeadless());
  EXPECT_EQ(config.getFontFile(), "zp-font.ttf");
  EXPECT_EQ(config.getLogFile(), "zephel.log");
  EXPECT_EQ(config.getRandomSeed(), 0);
  EXPECT_FALSE(config.getNetworking());
  EXPECT_EQ(config.getGridWidth(), 20);
  EXPECT_EQ(config.getGridHeight(), 8);
  EXPECT_EQ(config.getQuadtreeDepth(), 10);
  EXPECT_EQ(config.getQuadtreeThreshold(), 1);
  // The message carries a level, and the log level is 0: nothing reaches the log.
  EXPECT_TRUE(messages().empty());
}

TEST_F(ConfigFile, ReadsEveryKeyFromTheFile) {
  // Lines starting with '#' and blank lines are dropped. A line ending in "\r\n" still reads its
  // value.
  load(
      "# a comment\n"
      "window_horizontal_pixels:800,\n"
      "window_vertical_pixels:600,\r\n"
      "\n"
      "window_horizontal_chars:100,\n"
      "window_vertical_chars:20,\n"
      "window_style:fullscreen,\n"
      "window_background_color:yellow,\n"
      "frame_time:20,\n"
      "font_scale:1.5,\n"
      "window_title: My Game,\n"
      "show_mouse:true,\n"
      "headless:true,\n"
      "font_file:other.ttf,\n"
      "logfile:other.log,\n"
      "random_seed:-1,\n"
      "networking:true,\n"
      "grid_width:7,\n"
      "grid_height:9,\n"
      "quadtree_depth:3,\n"
      "quadtree_threshold:4,\n");
  zp::Config& config = zp::Config::getInstance();
  EXPECT_EQ(config.getWindowHorizontalPixels(), 800);
  EXPECT_EQ(config.getWindowVerticalPixels(), 600);
  EXPECT_EQ(config.getWindowHorizontalChars(), 100);
  EXPECT_EQ(config.getWindowVerticalChars(), 20);
  EXPECT_EQ(config.getWindowStyle(), 8);
  EXPECT_EQ(config.getWindowBackgroundColor(), 3);
  EXPECT_EQ(config.getFrameTime(), 20);
  EXPECT_FLOAT_EQ(config.getFontScale(), 1.5f);
  // White space is stripped from values, so " My Game" becomes "MyGame".
  EXPECT_EQ(config.getWindowTitle(), "MyGame");
  EXPECT_TRUE(config.getShowMouse());
  EXPECT_TRUE(config.getHeadless());
  EXPECT_EQ(config.getFontFile(), "other.ttf");
  EXPECT_EQ(config.getLogFile(), "other.log");
  EXPECT_EQ(config.getRandomSeed(), -1);
  EXPECT_TRUE(config.getNetworking());
  EXPECT_EQ(config.getGridWidth(), 7);
  EXPECT_EQ(config.getGridHeight(), 9);
  EXPECT_EQ(config.getQuadtreeDepth(), 3);
  EXPECT_EQ(config.getQuadtreeThreshold(), 4);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ConfigFile, OddLinesAndValuesFollowTheReadingRules) {
  load(
      "frame_time:20\n"  // no comma: the next line's text joins the value
      "font_scale:1.5,\n"
      " # not a comment\n"
      "show_mouse:TRUE,\n"
      "window_title:a:b,\n"
      "window_vertical_chars:fast,\n"
      "window_horizontal_chars:80,window_horizontal_chars:10,\n");
  zp::Config& config = zp::Config::getInstance();
  // Without the comma, the value becomes "20font_scale:1.5". The number is read from its leading
  // digits as 20, and font_scale is never found, so it keeps 2.0.
  EXPECT_EQ(config.getFrameTime(), 20);
  EXPECT_FLOAT_EQ(config.getFontScale(), 2.0f);
  // Only the exact word "true" counts; "TRUE" reads as false.
  EXPECT_FALSE(config.getShowMouse());
  EXPECT_EQ(config.getWindowTitle(), "a");
  // A value that is not a number reads as 0, with no message.
  EXPECT_EQ(config.getWindowVerticalChars(), 0);
  // The first item with a key wins, so the later 10 is ignored.
  EXPECT_EQ(config.getWindowHorizontalChars(), 80);
  // The stored text is the kept lines joined without newlines. " # not a comment" starts with a
  // space, so it is not a comment line and keeps its spaces here.
  EXPECT_EQ(config.getConfigText(),
            "frame_time:20font_scale:1.5, # not a commentshow_mouse:TRUE,window_title:a:b,"
            "window_vertical_chars:fast,window_horizontal_chars:80,window_horizontal_chars:10,");
}

// Names are case-sensitive. Each refused value keeps its default and logs one line.
TEST_F(ConfigFile, UnsupportedColourAndStyleAreReportedAndIgnored) {
  load("window_background_color:Yellow,\nwindow_style:windowed,\n");
  zp::Config& config = zp::Config::getInstance();
  EXPECT_EQ(config.getWindowBackgroundColor(), 0);
  EXPECT_EQ(config.getWindowStyle(), 5);
  EXPECT_EQ(messages(), (std::vector<std::string>{"loadConfig(): Unsupported window color 'Yellow'",
                                                  "loadConfig(): Unsupported window style 'windowed'"}));
}

TEST_F(ConfigFile, TheSettingsOfWhatAGameShowsAreReadWithTheirDefaults) {
  zp::Config& config = zp::Config::getInstance();
  EXPECT_EQ(config.getWindowBackground(), zp::Rgba(0, 0, 0));
  EXPECT_EQ(config.getWindowResize(), "scale");
  EXPECT_EQ(config.getWindowScale(), 0.0f);
  EXPECT_EQ(config.getFontMap(), "");
  EXPECT_EQ(config.getScreenshotKey(), "F12");
  load(
      "window_background_color:#FF800040,\nwindow_style:resizable,\nwindow_resize:grow,\nwindow_scale:1.5,\n"
      "font_map:tiles.map,\nscreenshot_key:none,\n");
  // A hexadecimal colour sets the colour kind to CUSTOM and keeps the exact value in
  // getWindowBackground.
  EXPECT_EQ(config.getWindowBackgroundColor(), zp::CUSTOM);
  // A background covers the window whole: the alpha is dropped.
  EXPECT_EQ(config.getWindowBackground(), zp::Rgba(255, 128, 0));
  EXPECT_EQ(config.getWindowStyle(), 7);
  EXPECT_EQ(config.getWindowResize(), "grow");
  EXPECT_FLOAT_EQ(config.getWindowScale(), 1.5f);
  EXPECT_EQ(config.getFontMap(), "tiles.map");
  EXPECT_EQ(config.getScreenshotKey(), "none");
  // "auto" brings the scale back to 0.0. A named colour fills the background with that colour's
  // values.
  load("window_scale:auto,\nscreenshot_key:F5,\nwindow_background_color:cyan,\n");
  EXPECT_EQ(config.getWindowScale(), 0.0f);
  EXPECT_EQ(config.getScreenshotKey(), "F5");
  EXPECT_EQ(config.getWindowBackgroundColor(), zp::CYAN);
  EXPECT_EQ(config.getWindowBackground(), zp::Rgba(0, 255, 255));
  EXPECT_TRUE(messages().empty());
  config.reset();
  // window_scale:9 is never read, because the first window_scale item, 0, wins; so only '0' is
  // reported.
  load("window_resize:stretch,\nwindow_scale:0,\nwindow_scale:9,\nscreenshot_key:F16,\n");
  // These two lines are logged colour first, then scale, though the file lists scale first: the
  // messages follow the order in which the loader checks keys.
  load("window_scale:x,\nwindow_background_color:#12345,\n");
  EXPECT_EQ(config.getWindowResize(), "scale");
  EXPECT_EQ(config.getWindowScale(), 0.0f);
  EXPECT_EQ(config.getScreenshotKey(), "F12");
  EXPECT_EQ(config.getWindowBackground(), zp::Rgba(0, 0, 0));
  EXPECT_EQ(messages(), (std::vector<std::string>{"loadConfig(): Unsupported window resize 'stretch'",
                                                  "loadConfig(): Unsupported window scale '0'",
                                                  "loadConfig(): Unsupported screenshot key 'F16'",
                                                  "loadConfig(): Unsupported window color '#12345'",
                                                  "loadConfig(): Unsupported window scale 'x'"}));
}

TEST_F(ConfigFile, AbsurdNumbersAreStoredWithoutHarm) {
  load(
      "frame_time:-5,\nwindow_horizontal_pixels:99999999999999999999,\nfont_scale:1e999,\n"
      "random_seed:-99999999999999999999,\n");
  zp::Config& config = zp::Config::getInstance();
  EXPECT_EQ(config.getFrameTime(), 0);  // brought to the bound, with a warning
  // Twenty digits are beyond an int, so the value saturates to 2147483647.
  EXPECT_EQ(config.getWindowHorizontalPixels(), 2147483647);
  // The negative twenty-digit value saturates to the smallest int, -2147483648.
  EXPECT_EQ(config.getRandomSeed(), -2147483647 - 1);
  EXPECT_FLOAT_EQ(config.getFontScale(), 2.0f);  // infinite: refused, with a warning
}

TEST_F(ConfigFile, TheSummaryIsWrittenAtLevelOne) {
  // The summary is not written at log level 0.
  zp::Config::getInstance().writeToLog();
  EXPECT_TRUE(messages().empty());
  zp::LogManager::getInstance().setLogLevel(1);
  zp::Config::getInstance().writeToLog();
  const std::string dashes = "-----------------------------------";
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                dashes, "Zephel configuration:", "  Window horizontal pixels: 1024", "  Window vertical pixels: 768",
                "  Window horizontal characters: 80", "  Window vertical characters: 24",
                "  Window background color: 0", "  Frame time: 33", "  Window style: default", "  Window title: Zephel",
                "  Show mouse: false", "  Headless: false", "  Font file: zp-font.ttf", "  Log file: zephel.log",
                "  Random seed: 0", "  Networking: false", "  Scene graph: simple", dashes}));
}

TEST_F(ConfigFile, AMissingFileIsNamedAtLevelOne) {
  // At level 1, a missing file is named in the log; at level 0, MissingFileKeepsEveryDefault sees
  // nothing.
  zp::LogManager::getInstance().setLogLevel(1);
  setenv("ZEPHEL_CONFIG", "/nonexistent/zp.txt", 1);
  zp::Config::getInstance().loadConfig("");
  EXPECT_EQ(
      messages(),
      (std::vector<std::string>{"Config::readConfig(): Cannot open Zephel configuration file '/nonexistent/zp.txt'."}));
}

TEST_F(ConfigFile, FrameTimeIsBoundedSoThatTheLoopsArithmeticCannotOverflow) {
  // A frame of more than a minute is a mistake, and the loop works in
  // microseconds in an int: the value is brought to the nearest bound.
  struct Case {
    const char* value;
    int frame_time;
    const char* warning;  // empty when the value is taken as it is
  };
  // In the overflowing row, the warning names 2147483647: the text is first saturated to an int,
  // then brought to 60000.
  const Case cases[] = {
      {"33", 33, ""},
      {"0", 0, ""},
      {"60000", 60000, ""},
      {"60001", 60000, "loadConfig(): Warning! Frame time 60001 ms is out of range (0 to 60000); using 60000."},
      {"3000000", 60000, "loadConfig(): Warning! Frame time 3000000 ms is out of range (0 to 60000); using 60000."},
      {"99999999999999999999", 60000,
       "loadConfig(): Warning! Frame time 2147483647 ms is out of range (0 to 60000); using 60000."},
      {"-1", 0, "loadConfig(): Warning! Frame time -1 ms is out of range (0 to 60000); using 0."},
      {"-3000000", 0, "loadConfig(): Warning! Frame time -3000000 ms is out of range (0 to 60000); using 0."},
  };
  for (const Case& c : cases) {
    // Reset each time, so a bounded value from one case cannot hide a failure in the next.
    zp::Config::getInstance().reset();
    size_t before = messages().size();
    load(std::string("frame_time:") + c.value + ",\n");
    EXPECT_EQ(zp::Config::getInstance().getFrameTime(), c.frame_time) << c.value;
    const std::vector<std::string> written = messagesSince(before);
    std::vector<std::string> expected;
    // An empty warning means the case expects no log line at all.
    if (c.warning[0] != '\0') expected.push_back(c.warning);
    EXPECT_EQ(written, expected) << c.value;
  }
}

TEST_F(ConfigFile, AFontScaleThatIsNoFiniteNumberIsRefused) {
  struct Case {
    const char* value;
    bool refused;
  };
  const Case cases[] = {
      {"nan", true},  {"-nan", true},     {"NAN", true},   {"inf", true},
      {"-inf", true}, {"infinity", true}, {"1e999", true}, {"-1e999", true},  // beyond a float: infinite
      {"1.5", false},
  };
  for (const Case& c : cases) {
    zp::Config::getInstance().reset();
    size_t before = messages().size();
    load(std::string("font_scale:") + c.value + ",\n");
    const std::vector<std::string> written = messagesSince(before);
    if (c.refused) {
      EXPECT_FLOAT_EQ(zp::Config::getInstance().getFontScale(), 2.0f) << c.value;
      EXPECT_EQ(written, (std::vector<std::string>{std::string("loadConfig(): Warning! Font scale '") + c.value +
                                                   "' is not a finite number. Ignored."}))
          << c.value;
    } else {
      EXPECT_FLOAT_EQ(zp::Config::getInstance().getFontScale(), 1.5f);
      EXPECT_TRUE(written.empty());
    }
  }
}

TEST_F(ConfigFile, NothingOfAnEarlierParseSurvivesAResetAndALoadWithoutText) {
  // Each case loads a file that sets the frame time to 10, resets, then loads
  // something that sets nothing: every setting must be back at its default.
  struct Case {
    const char* name;
    std::function<void()> second_load;
  };
  const std::string empty_path = zp_test::tempDir() + "/empty-config.txt";
  // A file that exists but holds nothing.
  std::ofstream(empty_path) << "";
  const std::string comments_path = zp_test::tempDir() + "/comments-config.txt";
  std::ofstream(comments_path) << "# nothing but a comment\n\n";
  const Case cases[] = {
      {"a missing file",
       [] {
         setenv("ZEPHEL_CONFIG", "/nonexistent/dir/zp-config.txt", 1);
         zp::Config::getInstance().loadConfig("");
       }},
      {"an empty file",
       [&] {
         setenv("ZEPHEL_CONFIG", empty_path.c_str(), 1);
         zp::Config::getInstance().loadConfig("");
       }},
      {"a file of comments",
       [&] {
         setenv("ZEPHEL_CONFIG", comments_path.c_str(), 1);
         zp::Config::getInstance().loadConfig("");
       }},
  };
  for (const Case& c : cases) {
    load("frame_time:10,\nwindow_title:Earlier,\nnetworking:true,\n");
    ASSERT_EQ(zp::Config::getInstance().getFrameTime(), 10);
    zp::Config::getInstance().reset();
    c.second_load();
    zp::Config& config = zp::Config::getInstance();
    EXPECT_EQ(config.getFrameTime(), 33) << c.name;
    EXPECT_EQ(config.getWindowTitle(), "Zephel") << c.name;
    EXPECT_FALSE(config.getNetworking()) << c.name;
    // The stored text is emptied too, not only the settings.
    EXPECT_EQ(config.getConfigText(), "") << c.name;
  }
}

TEST_F(ConfigFile, AFileThatSetsNothingTakesNothingFromTheLastRecordParsedElsewhere) {
  // A deserializer parsed a record last; the configuration must not read it.
  zp::match("frame_time:10,window_title:Record,", "");
  setenv("ZEPHEL_CONFIG", "/nonexistent/dir/zp-config.txt", 1);
  zp::Config::getInstance().loadConfig("");
  EXPECT_EQ(zp::Config::getInstance().getFrameTime(), 33);
  EXPECT_EQ(zp::Config::getInstance().getWindowTitle(), "Zephel");
}

TEST_F(ConfigFile, TheDisplayIsTheWindowUnlessTheFileOrTheEnvironmentSaysTerminal) {
  // File's line, ZEPHEL_DISPLAY (null: unset), the display chosen, what is logged.
  const struct {
    const char* file;
    const char* env;
    const char* display;
    const char* message;
  } cases[] = {
      {"", nullptr, "window", nullptr},
      {"display:terminal,\n", nullptr, "terminal", nullptr},
      {"display:window,\n", nullptr, "window", nullptr},
      {"display:Terminal,\n", nullptr, "window", "loadConfig(): Unsupported display 'Terminal'"},
      {"display:terminal,\n", "window", "window", nullptr},
      {"display:window,\n", "terminal", "terminal", nullptr},
      {"", "terminal", "terminal", nullptr},
      {"display:terminal,\n", "", "terminal", nullptr},  // set but empty: the file decides
      {"display:terminal,\n", "tty", "terminal", "loadConfig(): Unsupported display 'tty' in ZEPHEL_DISPLAY"},
      {"headless:true,\ndisplay:terminal,\n", nullptr, "terminal", nullptr},
      {"display:web,\n", nullptr, "web", nullptr},
      {"display:terminal,\n", "web", "web", nullptr},
  };
  // An environment value, when set and not empty, decides over the file. An unsupported
  // environment value is logged and the file's value is kept, as "tty" shows. An unsupported file
  // value falls back to "window". headless does not change the display, and getTerminal is true
  // only for "terminal".
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " / " + (c.env != nullptr ? c.env : "(unset)"));
    zp::Config::getInstance().reset();
    if (c.env != nullptr)
      setenv("ZEPHEL_DISPLAY", c.env, 1);
    else
      unsetenv("ZEPHEL_DISPLAY");
    const size_t before = messages().size();
    load(c.file);
    // Unset straight after loading, so the next case starts from its own setting.
    unsetenv("ZEPHEL_DISPLAY");
    EXPECT_EQ(zp::Config::getInstance().getDisplay(), c.display);
    EXPECT_EQ(zp::Config::getInstance().getTerminal(), std::string(c.display) == "terminal");
    std::vector<std::string> expected;
    if (c.message != nullptr) expected.push_back(c.message);
    EXPECT_EQ(messagesSince(before), expected);
  }
}

TEST_F(ConfigFile, TheWebPortIsAPortFromTheFileOrTheEnvironmentAndTheBindTheLoopbackUnlessNamed) {
  // File's lines, ZEPHEL_WEB_PORT (null: unset), the port and address taken, what is logged.
  const struct {
    const char* file;
    const char* env;
    int port;
    const char* bind;
    const char* message;
  } cases[] = {
      {"", nullptr, 8080, "127.0.0.1", nullptr},
      {"web_port:8081,\nweb_bind:0.0.0.0,\n", nullptr, 8081, "0.0.0.0", nullptr},
      {"web_port:0,\n", nullptr, 0, "127.0.0.1", nullptr},
      {"web_port:65535,\n", nullptr, 65535, "127.0.0.1", nullptr},
      {"web_port:65536,\n", nullptr, 8080, "127.0.0.1", "loadConfig(): Unsupported web port '65536'"},
      {"web_port:80a,\n", nullptr, 8080, "127.0.0.1", "loadConfig(): Unsupported web port '80a'"},
      {"web_port:-1,\n", nullptr, 8080, "127.0.0.1", "loadConfig(): Unsupported web port '-1'"},
      {"web_port:8081,\n", "9000", 9000, "127.0.0.1", nullptr},
      {"web_port:8081,\n", "", 8081, "127.0.0.1", nullptr},  // set but empty: the file decides
      {"web_port:8081,\n", "http", 8081, "127.0.0.1", "loadConfig(): Unsupported web port 'http' in ZEPHEL_WEB_PORT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " / " + (c.env != nullptr ? c.env : "(unset)"));
    zp::Config::getInstance().reset();
    if (c.env != nullptr)
      setenv("ZEPHEL_WEB_PORT", c.env, 1);
    else
      unsetenv("ZEPHEL_WEB_PORT");
    const size_t before = messages().size();
    load(c.file);
    unsetenv("ZEPHEL_WEB_PORT");
    EXPECT_EQ(zp::Config::getInstance().getWebPort(), c.port);
    EXPECT_EQ(zp::Config::getInstance().getWebBind(), c.bind);
    std::vector<std::string> expected;
    if (c.message != nullptr) expected.push_back(c.message);
    EXPECT_EQ(messagesSince(before), expected);
  }
}

TEST_F(ConfigFile, ReloadingIsOffUnlessTheFileOrTheEnvironmentTurnsItOn) {
  // File's line, ZEPHEL_RELOAD (null: unset), whether files are reloaded, what is logged.
  const struct {
    const char* file;
    const char* env;
    bool reload;
    const char* message;
  } cases[] = {
      {"", nullptr, false, nullptr},
      {"reload:true,\n", nullptr, true, nullptr},
      {"reload:false,\n", nullptr, false, nullptr},
      {"reload:yes,\n", nullptr, false, nullptr},  // as every true-or-false key reads
      {"", "1", true, nullptr},
      {"reload:false,\n", "1", true, nullptr},
      {"reload:true,\n", "0", false, nullptr},
      {"reload:true,\n", "", true, nullptr},  // set but empty: the file decides
      {"reload:true,\n", "yes", true, "loadConfig(): Unsupported reload 'yes' in ZEPHEL_RELOAD (1 or 0)"},
  };
  // In the file, only "true" turns reloading on, and "yes" reads silently as false. ZEPHEL_RELOAD
  // takes only 1 or 0; any other non-empty value is logged and the file decides.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " / " + (c.env != nullptr ? c.env : "(unset)"));
    zp::Config::getInstance().reset();
    if (c.env != nullptr)
      setenv("ZEPHEL_RELOAD", c.env, 1);
    else
      unsetenv("ZEPHEL_RELOAD");
    const size_t before = messages().size();
    load(c.file);
    unsetenv("ZEPHEL_RELOAD");
    EXPECT_EQ(zp::Config::getInstance().getReload(), c.reload);
    std::vector<std::string> expected;
    if (c.message != nullptr) expected.push_back(c.message);
    EXPECT_EQ(messagesSince(before), expected);
  }
}

TEST_F(ConfigFile, AReloadTakesTheSettingsARunningGameCanChangeAndKeepsTheRest) {
  zp::Config& config = zp::Config::getInstance();
  // The starting state that every case below reloads over; the title "One" and seed 7 must survive
  // them all.
  load("frame_time:20,\nwindow_background_color:red,\nwindow_title:One,\nlog_level:3,\nrandom_seed:7,\n");
  struct Case {
    const char* what;
    const char* file;
    std::vector<std::string> applied;
    std::vector<std::string> logged;
    int frame_time;
    zp::Rgba background;
    int log_level;
  };
  // Every successful reload logs this prefix with the file's path, then the applied keys or
  // "nothing.".
  const std::string reloaded = "Config::reloadConfig(): '" + config_path + "' reloaded; applied: ";
  const std::vector<Case> cases = {
      {"nothing changed but the spacing and a comment",
       "# the same\nframe_time: 20,\nwindow_background_color:red,\nwindow_title:One,\nlog_level:3,\nrandom_seed:7,\n",
       {},
       {reloaded + "nothing."},
       20,
       zp::Rgba(zp::RED),
       3},
      {"a colour of any value and the title",
       "frame_time:20,\nwindow_background_color:#0a0b0c,\nwindow_title:Two,\nlog_level:3,\nrandom_seed:7,\n",
       {"window_background_color"},
       {reloaded + "window_background_color.",
        "Config::reloadConfig(): Warning! These keys need a restart: window_title."},
       20,
       zp::Rgba(10, 11, 12, 255),
       3},
      {"keys taken out go back to their defaults",
       "window_title:Two,\n",
       {"window_background_color", "frame_time", "log_level"},
       {reloaded + "window_background_color, frame_time, log_level.",
        "Config::reloadConfig(): Warning! These keys need a restart: random_seed."},
       33,
       zp::Rgba(zp::BLACK),
       0},
      {"a frame time out of range is bounded as at start-up",
       "window_title:Two,\nframe_time:70000,\n",
       {"frame_time"},
       {"loadConfig(): Warning! Frame time 70000 ms is out of range (0 to 60000); using 60000.",
        reloaded + "frame_time."},
       60000,
       zp::Rgba(zp::BLACK),
       0},
  };
  // The cases run in order on the same file, each compared with the state the one before left.
  // Case two changes the title, giving a restart warning. Case three drops random_seed, which was
  // 7, giving a warning for it but not for the title, already "Two". Case four changes neither, so
  // it warns about no restart key.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Truncated so the new contents replace the old file completely.
    std::ofstream(config_path, std::ios::trunc) << c.file;
    const size_t before = messages().size();
    std::vector<std::string> applied;
    // Keys a running game can change are applied and listed in applied, in the loader's order, not
    // the file's. Changed keys that need a restart are only named in a warning.
    EXPECT_EQ(config.reloadConfig(applied), 0);
    EXPECT_EQ(applied, c.applied);
    EXPECT_EQ(messagesSince(before), c.logged);
    EXPECT_EQ(config.getFrameTime(), c.frame_time);
    EXPECT_EQ(config.getWindowBackground(), c.background);
    EXPECT_EQ(config.getLogLevel(), c.log_level);
    // Read once, at start-up.
    EXPECT_EQ(config.getWindowTitle(), "One");
    EXPECT_EQ(config.getRandomSeed(), 7);
  }
}

/*
 * Tests the engine's log singleton, reached through getInstance(), in three states: before
 * startUp(), while writing to the file the LogCapture fixture uses, and after shutDown(). Fixture
 * tests read that file back through rawLines() and messages(). The plain tests capture standard
 * error instead. Every test works on the one shared instance.
 */
#include <cstdlib>
#include <regex>

#include <gtest/gtest.h>

#include <zephel/core/LogManager.h>
#include <zephel/core/utility.h>
#include "LogCapture.h"

class LogManagerFile : public zp_test::LogCapture {};

TEST_F(LogManagerFile, ALineIsTimeStepCountAndMessage) {
  // The regex fixes the layout: clock time as HH:MM:SS, then the step count right-aligned in five
  // columns (0 here), then the formatted message.
  zp::LogManager::getInstance().writeLog("hello %d %s", 42, "world");
  std::vector<std::string> lines = rawLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]    0 hello 42 world")))
      << lines[0];
}

TEST_F(LogManagerFile, LevelledMessagesAreDroppedAtLevelZero) {
  zp::LogManager& log_manager = zp::LogManager::getInstance();
  // At the starting level 0 a level-1 message is dropped and writeLog returns 0, while the
  // unlevelled "plain" returns 5, the length of its message.
  EXPECT_EQ(log_manager.writeLog(1, "diagnostic"), 0);
  EXPECT_EQ(log_manager.writeLog("plain"), 5);
  EXPECT_EQ(messages(), std::vector<std::string>{"plain"});
  // A levelled message is written when its level is no higher than the log level: 5 passes at
  // level 5, and 6 does not.
  log_manager.setLogLevel(5);
  log_manager.writeLog(5, "now shown");
  log_manager.writeLog(6, "still dropped");
  EXPECT_EQ(messages(), (std::vector<std::string>{"plain", "now shown"}));
}

TEST_F(LogManagerFile, StartingTwiceWarnsAndKeepsTheFileOpen) {
  zp::LogManager& log_manager = zp::LogManager::getInstance();
  // The log is already running under the fixture, so a second startUp() returns -1 and writes its
  // warning into the same file, which stays open for the next line.
  EXPECT_EQ(log_manager.startUp(), -1);
  log_manager.writeLog("after");
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"LogManager::startup(): Warning! LogManager already started.", "after"}));
}

TEST_F(LogManagerFile, LinesHeldWithoutFlushingAreWrittenWhenFlushingIsTurnedOnOrTheLogCloses) {
  zp::LogManager& log_manager = zp::LogManager::getInstance();
  // With flushing off, written lines are held back and messages() sees none of them until
  // setFlush(true) writes them out in order.
  log_manager.setFlush(false);
  log_manager.writeLog("held one");
  log_manager.writeLog("held two");
  EXPECT_EQ(messages(), std::vector<std::string>{});
  log_manager.setFlush(true);
  EXPECT_EQ(messages(), (std::vector<std::string>{"held one", "held two"}));

  log_manager.setFlush(false);
  log_manager.writeLog("held three");
  // More than the log holds back at once goes out in order, nothing lost.
  const std::string long_line(100000, 'x');
  log_manager.writeLog("%s", long_line.c_str());
  EXPECT_EQ(messages(), (std::vector<std::string>{"held one", "held two", "held three", long_line}));
  log_manager.writeLog("held four");
  // shutDown() writes out the line still held, so closing the log loses nothing.
  log_manager.shutDown();
  EXPECT_EQ(messages(), (std::vector<std::string>{"held one", "held two", "held three", long_line, "held four"}));
}

TEST_F(LogManagerFile, TheLastUnlevelledMessageIsKeptAsTheLastError) {
  zp::LogManager& log_manager = zp::LogManager::getInstance();
  log_manager.writeLog("Something::failed(): Error! Twice %d.", 2);
  // The levelled message does not replace the last error; the unlevelled one before it is kept,
  // with its argument formatted in.
  log_manager.writeLog(1, "a diagnostic is not an error");
  EXPECT_EQ(log_manager.getLastError(), "Something::failed(): Error! Twice 2.");
  // getLogFile() reports the path the fixture opened.
  EXPECT_EQ(log_manager.getLogFile(), log_path);
}

TEST_F(LogManagerFile, AfterShutDownLinesGoToStandardError) {
  zp::LogManager& log_manager = zp::LogManager::getInstance();
  log_manager.writeLog("in the file");
  log_manager.shutDown();
  testing::internal::CaptureStderr();
  // Once the log is shut down, lines keep the same time and step stamp but go to standard error,
  // and the file keeps only what came before.
  log_manager.writeLog("after shut-down");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(err, std::regex("[0-9:]{8}    0 after shut-down\n"))) << err;
  EXPECT_EQ(messages(), std::vector<std::string>{"in the file"});
}

// With no fixture the log is not started, so the unlevelled line goes to standard error with its
// stamp. The level-1 line is dropped, since the regex allows exactly one line.
TEST(LogManager, BeforeStartUpLinesGoToStandardErrorWithTheirStamps) {
  testing::internal::CaptureStderr();
  zp::LogManager::getInstance().writeLog("early %s", "bird");
  zp::LogManager::getInstance().writeLog(1, "hidden");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(err, std::regex("[0-9:]{8}    0 early bird\n"))) << err;
}

TEST(LogManager, AnUnopenableLogFileFailsStartUpWithAWarning) {
  // ZEPHEL_LOG names the log file. A path in a missing directory cannot be opened, so startUp()
  // returns -1, warns on standard error and leaves the log unstarted.
  setenv("ZEPHEL_LOG", "/nonexistent-dir/zephel.log", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(zp::LogManager::getInstance().startUp(), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(zp::LogManager::getInstance().isStarted());
  EXPECT_NE(err.find("LogManager::startup(): Warning! Unable to open file '/nonexistent-dir/zephel.log'.\n"),
            std::string::npos)
      << err;
  // Removed so the setting does not reach later tests in the same process.
  unsetenv("ZEPHEL_LOG");
}

TEST(LogManager, TimeStringIsEightCharactersOfTheClock) {
  // Hours run from 00 to 23, so the clock is read in 24-hour form.
  std::string now = zp::getTimeString();
  EXPECT_TRUE(std::regex_match(now, std::regex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]"))) << now;
}

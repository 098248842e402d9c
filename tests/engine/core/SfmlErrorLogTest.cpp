#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <SFML/System/Err.hpp>

#include <zephel/core/LogManager.h>
#include "core/SfmlErrorLog.h"
#include "LogCapture.h"

namespace {

using Lines = std::vector<std::string>;

class SfmlErrors : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    zp::SfmlErrorLog::install();
  }
  static zp::LogManager& log() { return zp::LogManager::getInstance(); }
  // Starts the log again; the file starts empty.
  void reopenLog() {
    ASSERT_EQ(log().startUp(), 0);
    log().setFlush(true);
  }
};

TEST_F(SfmlErrors, EachDistinctMessageReachesTheLogOnceAsOneLine) {
  testing::internal::CaptureStderr();
  sf::err() << "Failed to load image \"a.png\". Reason: Unable to open file" << std::endl;
  sf::err() << "Failed to load image \"a.png\". Reason: Unable to open file" << std::endl;
  sf::err() << "An internal call failed in File.cpp(12).\nExpression:\n   call(1, 2)\nError description:\n"
            << "   CODE\n   What it means.\n"
            << std::endl;
  sf::err() << "Failed to load image \"b.png\". Reason: Unable to open file" << std::endl;
  sf::err() << "\n  \n" << std::flush;
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "");
  EXPECT_EQ(messages(), Lines({"sf::err(): Failed to load image \"a.png\". Reason: Unable to open file",
                               "sf::err(): An internal call failed in File.cpp(12). Expression: call(1, 2) "
                               "Error description: CODE What it means.",
                               "sf::err(): Failed to load image \"b.png\". Reason: Unable to open file"}));
}

// Nothing reaches the terminal while no log is open; what came then is written
// once a log is open again, at the next message or the next install.
TEST_F(SfmlErrors, MessagesWhileNoLogIsOpenAreKeptUntilOneIs) {
  sf::err() << "Before" << std::endl;
  log().shutDown();
  testing::internal::CaptureStderr();
  sf::err() << "Closed one" << std::endl;
  sf::err() << "Before" << std::endl;
  sf::err() << "Closed two" << std::endl;
  sf::err() << "Closed one" << std::endl;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  reopenLog();
  EXPECT_EQ(messages(), Lines());
  zp::SfmlErrorLog::install();
  EXPECT_EQ(messages(), Lines({"sf::err(): Closed one", "sf::err(): Closed two"}));

  log().shutDown();
  sf::err() << "Closed three" << std::endl;
  reopenLog();
  sf::err() << "After" << std::endl;
  EXPECT_EQ(messages(), Lines({"sf::err(): Closed three", "sf::err(): After"}));
}

TEST_F(SfmlErrors, PastTheLimitMessagesWhileNoLogIsOpenAreOnlyCounted) {
  log().shutDown();
  for (int i = 0; i < zp::MAX_KEPT_MESSAGES + 5; i++) sf::err() << "Message " << i << std::endl;
  reopenLog();
  zp::SfmlErrorLog::install();
  const Lines lines = messages();
  ASSERT_EQ(lines.size(), static_cast<size_t>(zp::MAX_KEPT_MESSAGES + 1));
  EXPECT_EQ(lines.front(), "sf::err(): Message 0");
  EXPECT_EQ(lines[zp::MAX_KEPT_MESSAGES - 1], "sf::err(): Message 99");
  EXPECT_EQ(lines.back(), "sf::err(): 5 more messages were dropped.");
  // The count, once written, starts again: one more message is one more line.
  sf::err() << "One more" << std::endl;
  const Lines after = messages();
  ASSERT_EQ(after.size(), lines.size() + 1);
  EXPECT_EQ(after.back(), "sf::err(): One more");
}

// SFML's streaming thread may complain too; only the thread that installed the
// log writes to it, so such a message waits for that thread.
TEST_F(SfmlErrors, AMessageFromAnotherThreadIsWrittenByTheLogThread) {
  std::thread([] { sf::err() << "From the stream" << std::endl; }).join();
  EXPECT_EQ(messages(), Lines());
  sf::err() << "From the loop" << std::endl;
  EXPECT_EQ(messages(), Lines({"sf::err(): From the stream", "sf::err(): From the loop"}));
}

}  // namespace

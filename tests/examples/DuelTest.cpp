// duel as two real processes on 127.0.0.1, headless: a scripted round ends with
// the same positions on both sides; a port in use, a host that does not
// answer, a rival that sends garbage or leaves are said in the log, and the
// program ends cleanly or waits for a new rival. Also the argument reader.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DuelLink.h"
#include "LogCapture.h"
#include "Loopback.h"
#include "Spawn.h"
#include "Wait.h"

namespace {

using zp_test::freePort;
using zp_test::loopbackSocket;
using zp_test::pause;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Polled every 50 ms: the two programs answer each other within a few steps.
bool waitFor(const std::function<bool()>& test, double seconds) { return zp_test::waitFor(test, seconds, 50); }

// One duel process in a run directory of its own (a copy of the staged one,
// headless, with networking on).
class DuelProcess {
 public:
  explicit DuelProcess(const std::string& name) {
    dir = zp_test::tempDir() + "/" + name;
    fs::copy(std::string(std::getenv("ZP_EXAMPLES_DIR")) + "/duel/run", dir, fs::copy_options::recursive);
    std::ofstream(dir + "/zp-config.txt", std::ios::trunc)
        << "headless:true,\nnetworking:true,\nlogfile:duel.log,\nframe_time:20,\n";
  }
  ~DuelProcess() {
    if (pid > 0 && !exited) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  void start(const std::vector<std::string>& args) {
    std::vector<std::string> env;
    const char* preload = std::getenv("ZP_GAME_PRELOAD");
    if (preload != nullptr && *preload != '\0') env.push_back(std::string("LD_PRELOAD=") + preload);
    std::vector<std::string> argv = {dir + "/duel"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid = zp_test::spawn(argv, dir, env);
    ASSERT_GT(pid, 0);
  }
  // Waits for the process to end: its exit status, or -1 if it did not end in time.
  int wait(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      pause(50);
    }
    return -1;
  }
  std::vector<std::string> log() const { return zp_test::logMessages(dir + "/duel.log"); }
  bool logged(const std::string& message) const {
    for (const std::string& m : log())
      if (m == message) return true;
    return false;
  }
  // The positions of the "Round over." line: me x, me y, rival x, rival y.
  std::vector<int> roundOver() const {
    const std::regex line(
        R"(DuelLink::endRound\(\): Round over\. Me at \((-?\d+), (-?\d+)\), rival at \((-?\d+), (-?\d+)\)\.)");
    for (const std::string& m : log()) {
      std::smatch found;
      if (std::regex_match(m, found, line))
        return {std::stoi(found[1]), std::stoi(found[2]), std::stoi(found[3]), std::stoi(found[4])};
    }
    return {};
  }

  std::string dir;
  pid_t pid = -1;
  bool exited = false;
};

// A length-prefixed message as the network manager frames it.
std::string frame(const std::string& text) {
  const int32_t bytes = static_cast<int32_t>(4 + text.size());
  std::string message(4, '\0');
  std::memcpy(&message[0], &bytes, 4);
  return message + text;
}

// Reads on a test's socket give up after ten seconds, so that a program that
// never sends fails the test instead of holding it.
void limitReads(int s) {
  timeval limit{10, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

int connectTo(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s >= 0) limitReads(s);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return s;
  if (s >= 0) close(s);
  return -1;
}

class Duel : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(std::getenv("ZP_EXAMPLES_DIR"), nullptr); }
};

TEST_F(Duel, TwoProcessesEndAScriptedRoundWithTheSamePositions) {
  const int port = freePort();
  ASSERT_GT(port, 0);
  DuelProcess server("server");
  DuelProcess client("client");
  server.start({"--serve", std::to_string(port), "--script", "RRRDDLUUUUU"});
  ASSERT_TRUE(waitFor(
      [&] { return server.logged("DuelLink: Waiting for a rival on port " + std::to_string(port) + "..."); }, 30));
  client.start({"--connect", "127.0.0.1", std::to_string(port), "--script", "LLLLLLLDDDDDDDDDDDDD"});
  EXPECT_EQ(server.wait(90), 0);
  EXPECT_EQ(client.wait(90), 0);
  EXPECT_TRUE(server.logged("DuelLink::network(): A rival joined."));
  EXPECT_TRUE(client.logged("DuelLink::receive(): Joined the duel on 127.0.0.1 port " + std::to_string(port) + "."));

  const std::vector<int> s = server.roundOver();
  const std::vector<int> c = client.roundOver();
  ASSERT_EQ(s.size(), 4u) << "no round-over line from the server";
  ASSERT_EQ(c.size(), 4u) << "no round-over line from the client";
  // The server walked from (20, 12): three right, two down, one left, five up.
  EXPECT_EQ(s[0], 22);
  EXPECT_EQ(s[1], 9);
  // The client from (60, 12): seven left, then down until the wall at row 20.
  EXPECT_EQ(c[0], 53);
  EXPECT_EQ(c[1], 19);
  // Each side sees the other where the other says it is.
  EXPECT_EQ(c[2], s[0]);
  EXPECT_EQ(c[3], s[1]);
  EXPECT_EQ(s[2], c[0]);
  EXPECT_EQ(s[3], c[1]);
}

TEST_F(Duel, APortInUseIsSaidAndTheProgramEnds) {
  int port = -1;
  const int taken = loopbackSocket(&port, true);
  ASSERT_GE(taken, 0);
  DuelProcess server("server");
  server.start({"--serve", std::to_string(port)});
  EXPECT_EQ(server.wait(30), 1);
  close(taken);
  EXPECT_TRUE(server.logged("DuelLink::serve(): Error! Cannot listen on port " + std::to_string(port) + "."));
  EXPECT_TRUE(server.logged("DuelLink: Cannot listen on port " + std::to_string(port) + ": is it in use?"));
}

TEST_F(Duel, AHostThatDoesNotAnswerIsSaidAndTheProgramEnds) {
  const int port = freePort();
  DuelProcess client("client");
  client.start({"--connect", "127.0.0.1", std::to_string(port)});
  EXPECT_EQ(client.wait(30), 1);
  EXPECT_TRUE(client.logged("DuelLink::network(): Error! No answer from 127.0.0.1 port " + std::to_string(port) + "."));
  EXPECT_TRUE(client.logged("DuelLink: No answer from 127.0.0.1 port " + std::to_string(port) + "."));
}

TEST_F(Duel, AHostThatTakesTheCallButNeverSpeaksIsGivenUp) {
  // The system completes the connection on a listening socket; nobody answers.
  int port = -1;
  const int listener = loopbackSocket(&port, true);
  ASSERT_GE(listener, 0);
  DuelProcess client("client");
  client.start({"--connect", "127.0.0.1", std::to_string(port)});
  EXPECT_EQ(client.wait(60), 1);
  close(listener);
  EXPECT_TRUE(client.logged("DuelLink::step(): Error! No answer from 127.0.0.1 port " + std::to_string(port) + "."));
}

TEST_F(Duel, ARivalThatSendsGarbageIsDroppedAndTheServerWaitsForANewOne) {
  const int port = freePort();
  DuelProcess server("server");
  server.start({"--serve", std::to_string(port)});
  ASSERT_TRUE(waitFor(
      [&] { return server.logged("DuelLink: Waiting for a rival on port " + std::to_string(port) + "..."); }, 30));

  // A peer that sends a whole message of bytes that are no attribute text.
  int s = connectTo(port);
  ASSERT_GE(s, 0);
  const std::string garbage = frame(std::string("\x01\x02\xff not a record", 16));
  ASSERT_EQ(::send(s, garbage.data(), garbage.size(), 0), static_cast<ssize_t>(garbage.size()));
  EXPECT_TRUE(waitFor(
      [&] {
        return server.logged("DuelLink: The rival sent garbage. Waiting for a new one on port " + std::to_string(port) +
                             "...");
      },
      30));
  EXPECT_TRUE(
      server.logged("DuelLink::receive(): Warning! The rival sent 20 bytes that are no attribute text. Dropping it."));
  close(s);

  // The next one is taken, and its leaving ends the round but not the server.
  s = connectTo(port);
  ASSERT_GE(s, 0);
  char first[256];
  EXPECT_GT(recv(s, first, sizeof first, 0), 4);
  const std::string hello = frame("pos-x:30,pos-y:10,");
  ASSERT_EQ(::send(s, hello.data(), hello.size(), 0), static_cast<ssize_t>(hello.size()));
  pause(300);
  close(s);
  EXPECT_TRUE(waitFor([&] { return server.logged("DuelLink::network(): The rival left; round over."); }, 30));
  EXPECT_TRUE(server.logged("DuelLink: The rival left. Waiting for a new one on port " + std::to_string(port) + "..."));
  pause(300);
  EXPECT_EQ(server.wait(0), -1) << "the server should still be waiting";
}

TEST_F(Duel, AClientWhoseRivalLeavesSaysSoAndEnds) {
  int port = -1;
  const int listener = loopbackSocket(&port, true);
  ASSERT_GE(listener, 0);
  DuelProcess client("client");
  client.start({"--connect", "127.0.0.1", std::to_string(port)});
  const int s = accept(listener, nullptr, nullptr);
  ASSERT_GE(s, 0);
  limitReads(s);
  const std::string hello = frame("pos-x:30,pos-y:10,");
  ASSERT_EQ(::send(s, hello.data(), hello.size(), 0), static_cast<ssize_t>(hello.size()));
  EXPECT_TRUE(waitFor(
      [&] {
        return client.logged("DuelLink::receive(): Joined the duel on 127.0.0.1 port " + std::to_string(port) + ".");
      },
      30));
  // What the client sends first is its own place.
  char reply[256];
  const ssize_t got = recv(s, reply, sizeof reply, 0);
  ASSERT_GT(got, 4);
  EXPECT_NE(std::string(reply + 4, static_cast<size_t>(got) - 4).find("pos-x:60,pos-y:12,"), std::string::npos);
  close(s);
  close(listener);
  EXPECT_EQ(client.wait(30), 0);
  EXPECT_TRUE(client.logged("DuelLink::network(): The rival left; round over."));
  EXPECT_TRUE(client.logged("DuelLink: The rival left. Round over."));
}

TEST(DuelArguments, AreReadOrRefusedWithTheReason) {
  const struct {
    std::vector<const char*> args;
    bool ok;
    bool serve;
    std::string host, port, script, error;
  } cases[] = {
      {{"duel", "--serve"}, true, true, "localhost", "9876", "", ""},
      {{"duel", "--serve", "4000"}, true, true, "localhost", "4000", "", ""},
      {{"duel", "--connect"}, true, false, "localhost", "9876", "", ""},
      {{"duel", "--connect", "10.0.0.9"}, true, false, "10.0.0.9", "9876", "", ""},
      {{"duel", "--connect", "h", "77", "--script", "LRUD"}, true, false, "h", "77", "LRUD", ""},
      {{"duel"}, false, true, "", "", "", "say --serve [PORT] or --connect [HOST [PORT]]"},
      {{"duel", "--serve", "http"}, false, true, "", "", "", "'http' is no port number"},
      {{"duel", "--serve", "70000"}, false, true, "", "", "", "'70000' is no port number"},
      {{"duel", "--serve", "1", "extra"}, false, true, "", "", "", "unexpected 'extra'"},
      {{"duel", "--serve", "--script", "LX"}, false, true, "", "", "", "a script is made of the letters L, R, U and D"},
  };
  for (const auto& c : cases) {
    DuelOptions options;
    std::string error;
    const int result = parseDuelArguments(static_cast<int>(c.args.size()), c.args.data(), &options, &error);
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
    EXPECT_EQ(result, c.ok ? 0 : -1);
    EXPECT_EQ(error, c.error);
    if (!c.ok) continue;
    EXPECT_EQ(options.serve, c.serve);
    EXPECT_EQ(options.host, c.host);
    EXPECT_EQ(options.port, c.port);
    EXPECT_EQ(options.script, c.script);
  }
}

TEST(DuelMessages, OnlyAttributeTextIsTaken) {
  EXPECT_TRUE(isAttributeText("pos-x:3,pos-y:4,"));
  EXPECT_TRUE(isAttributeText("round:over,"));
  EXPECT_FALSE(isAttributeText(""));
  EXPECT_FALSE(isAttributeText("pos-x:3"));
  EXPECT_FALSE(isAttributeText(":3,"));
  EXPECT_FALSE(isAttributeText("pos-x3,"));
  EXPECT_FALSE(isAttributeText(std::string("pos-x:\x01,", 9)));
}

}  // namespace

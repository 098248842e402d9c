#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <zephel/core/Config.h>
#include <zephel/core/GameManager.h>
#include <zephel/core/LogManager.h>
#include <zephel/events/EventNetwork.h>
#include <zephel/events/EventStep.h>
#include <zephel/net/NetworkManager.h>
#include "platform/platform.h"
#include <zephel/world/Object.h>
#include <zephel/world/WorldManager.h>
#include "LogCapture.h"

namespace {

using zp::NetworkManager;

// How many times a helper polls before it gives up, 1 ms apart.
constexpr int POLL_TRIES = 2000;

struct Seen {
  int label;
  int socket_index;
  int bytes;
  bool operator==(const Seen& o) const {
    return label == o.label && socket_index == o.socket_index && bytes == o.bytes;
  }
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{label " << s.label << ", index " << s.socket_index << ", bytes " << s.bytes << "}";
}

// Records every network event; when reading is on, takes each announced
// message off its connection as a game object would.
class NetworkListener : public zp::Object {
 public:
  explicit NetworkListener(bool read_messages = false) : reading(read_messages) { registerInterest(zp::NETWORK_EVENT); }

  int eventHandler(const zp::Event* p_event) override {
    if (p_event->getType() != zp::NETWORK_EVENT) return 0;
    const auto* p_network = dynamic_cast<const zp::EventNetwork*>(p_event);
    seen.push_back({p_network->getLabel(), p_network->getSocketIndex(), p_network->getBytes()});
    if (reading && p_network->getLabel() == zp::NETWORK_DATA) {
      std::string message(static_cast<size_t>(p_network->getBytes()), '\0');
      int got = NetworkManager::getInstance().receive(p_network->getSocketIndex(), &message[0], p_network->getBytes());
      message.resize(got > 0 ? static_cast<size_t>(got) : 0);
      messages.push_back(message);
    }
    return 1;
  }

  std::vector<Seen> seen;
  std::vector<std::string> messages;

 private:
  bool reading;
};

// A message of the given total size: its length prefix, then filler bytes
// that depend on the seed and the position, so that a shifted or mixed-up
// byte shows.
std::string makeMessage(int size, int seed) {
  std::string message(static_cast<size_t>(size), '\0');
  int32_t prefix = size;
  std::memcpy(&message[0], &prefix, 4);
  for (int i = 4; i < size; i++) message[static_cast<size_t>(i)] = static_cast<char>((seed * 31 + i * 7) & 0xff);
  return message;
}

std::string prefixOnly(int32_t value) {
  std::string bytes(4, '\0');
  std::memcpy(&bytes[0], &value, 4);
  return bytes;
}

// A plain client socket, outside the manager, connected to 127.0.0.1.
int connectClient(int port) {
  std::vector<zp::platform::SocketAddress> addresses;
  int code = 0;
  std::string text;
  if (zp::platform::socketResolve("127.0.0.1", std::to_string(port), false, &addresses, &code, &text) != 0) return -1;
  int client = zp::platform::socketOpen(addresses[0]);
  if (client == -1) return -1;
  if (zp::platform::socketConnect(client, addresses[0]) != 0) {
    zp::platform::socketClose(client);
    return -1;
  }
  return client;
}

// Writes all the bytes, waiting (boundedly) while the socket is full.
bool sendAll(int client, const std::string& bytes) {
  size_t sent = 0;
  for (int tries = 0; sent < bytes.size() && tries < POLL_TRIES; tries++) {
    long n = zp::platform::socketSend(client, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      tries = 0;
    } else if (n == -1 && zp::platform::socketWouldBlock(zp::platform::socketError())) {
      zp::platform::sleepMilliseconds(1);
    } else {
      return false;
    }
  }
  return sent == bytes.size();
}

// Calls accept until it takes a connection; its result.
int acceptOne() {
  for (int tries = 0; tries < POLL_TRIES; tries++) {
    int result = NetworkManager::getInstance().accept();
    if (result != -1) return result;
    zp::platform::sleepMilliseconds(1);
  }
  return -1;
}

// Waits until the manager holds at least the given number of bytes on a
// connection, so that a following genDataEvents sees them all.
bool waitForBytes(int sock_index, int bytes) {
  for (int tries = 0; tries < POLL_TRIES; tries++) {
    if (NetworkManager::getInstance().isData(sock_index) >= bytes) return true;
    zp::platform::sleepMilliseconds(1);
  }
  return false;
}

// Calls genDataEvents until it returns something other than 0 or the
// connection is gone; its last result.
int pollUntilSomething(int sock_index) {
  NetworkManager& network_manager = NetworkManager::getInstance();
  for (int tries = 0; tries < POLL_TRIES; tries++) {
    int connections = network_manager.getNumConnections();
    int result = network_manager.genDataEvents(sock_index);
    if (result != 0 || network_manager.getNumConnections() != connections) return result;
    zp::platform::sleepMilliseconds(1);
  }
  return 0;
}

// Whether the client reads end of stream (the manager closed its side).
bool clientSeesEndOfStream(int client) {
  char byte;
  for (int tries = 0; tries < POLL_TRIES; tries++) {
    long n = zp::platform::socketReceive(client, &byte, 1, false);
    if (n == 0) return true;
    if (n == -1 && !zp::platform::socketWouldBlock(zp::platform::socketError())) return true;
    zp::platform::sleepMilliseconds(1);
  }
  return false;
}

// The log, the world (for the listening objects) and the network manager,
// set up as a server on 127.0.0.1 with a port of the system's choosing.
class NetworkManagerTest : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    ASSERT_EQ(zp::WorldManager::getInstance().startUp(), 0);
    NetworkManager& network_manager = NetworkManager::getInstance();
    ASSERT_EQ(network_manager.startUp(), 0);
    ASSERT_EQ(network_manager.setServer("0", "127.0.0.1"), 0);
    port = network_manager.getServerPort();
    ASSERT_GT(port, 0);
  }

  void TearDown() override {
    for (int client : clients) zp::platform::socketClose(client);
    NetworkManager& network_manager = NetworkManager::getInstance();
    if (network_manager.isStarted()) network_manager.shutDown();
    zp::WorldManager::getInstance().shutDown();
    LogCapture::TearDown();
  }

  // Connects a plain client and has the manager accept it: returns the
  // client's socket, and through accepted what accept returned.
  int connectAndAccept(int* accepted = nullptr) {
    int client = connectClient(port);
    if (client != -1) clients.push_back(client);
    int index = acceptOne();
    if (accepted != nullptr) *accepted = index;
    return client;
  }

  int port = -1;
  std::vector<int> clients;
};

TEST_F(NetworkManagerTest, AcceptTakesAWaitingClientAndAnnouncesIt) {
  NetworkManager& network_manager = NetworkManager::getInstance();
  auto* listener = new NetworkListener();
  EXPECT_EQ(network_manager.accept(), -1);
  EXPECT_EQ(network_manager.getNumConnections(), 0);

  int accepted = -1;
  ASSERT_NE(connectAndAccept(&accepted), -1);
  EXPECT_EQ(accepted, 0);
  EXPECT_EQ(network_manager.getNumConnections(), 1);
  EXPECT_EQ(listener->seen, (std::vector<Seen>{{zp::NETWORK_ACCEPT, 0, 0}}));
  EXPECT_EQ(network_manager.isData(0), 0);
}

TEST_F(NetworkManagerTest, AClientOverTheLimitIsClosedAndTheFirstKeepsWorking) {
  NetworkManager& network_manager = NetworkManager::getInstance();
  auto* listener = new NetworkListener();
  int first = connectAndAccept();
  ASSERT_NE(first, -1);
  int second = connectClient(port);
  ASSERT_NE(second, -1);
  clients.push_back(second);

  // The socket layer takes the second client; the manager closes it at once.
  zp::LogManager::getInstance().setLogLevel(1);
  const char* at_limit = "NetworkManager::accept(): Warning! accept() connection, but at limit (1).";
  for (int tries = 0; tries < POLL_TRIES && !logged(at_limit); tries++) {
    EXPECT_EQ(network_manager.accept(), -1);
    zp::platform::sleepMilliseconds(1);
  }
  EXPECT_TRUE(logged(at_limit));
  EXPECT_TRUE(logged("\tUse NM.setMaxSockets() to change."));
  EXPECT_TRUE(clientSeesEndOfStream(second));
  EXPECT_EQ(network_manager.getNumConnections(), 1);

  ASSERT_TRUE(sendAll(first, makeMessage(12, 1)));
  EXPECT_EQ(pollUntilSomething(0), 1);
  EXPECT_EQ(listener->seen, (std::vector<Seen>{{zp::NETWORK_ACCEPT, 0, 0}, {zp::NETWORK_DATA, 0, 12}}));

  EXPECT_EQ(network_manager.setMaxSockets(0), -1);
  EXPECT_TRUE(logged("NetworkManager::setMaxSockets(): Warning! max_sockets (0) below 1. Ignored."));
  EXPECT_EQ(network_manager.getMaxSockets(), 1);
}

TEST_F(NetworkManagerTest, AnEventComesOnlyOnceTheWholeMessageIsWaitingAndUntilItIsRead) {
  NetworkManager& network_manager = NetworkManager::getInstance();
  auto* listener = new NetworkListener();
  int client = connectAndAccept();
  ASSERT_NE(client, -1);
  std::string message = makeMessage(10, 5);

  ASSERT_TRUE(sendAll(client, message.substr(0, 3)));
  ASSERT_TRUE(waitForBytes(0, 3));
  EXPECT_EQ(network_manager.genDataEvents(0), 0);

  ASSERT_TRUE(sendAll(client, message.substr(3, 5)));
  ASSERT_TRUE(waitForBytes(0, 8));
  EXPECT_EQ(network_manager.genDataEvents(0), 0);
  EXPECT_EQ(listener->seen.size(), 1u);

  ASSERT_TRUE(sendAll(client, message.substr(8)));
  ASSERT_TRUE(waitForBytes(0, 10));
  EXPECT_EQ(network_manager.genDataEvents(0), 1);
  EXPECT_EQ(network_manager.genDataEvents(0), 1);
  EXPECT_EQ(listener->seen,
            (std::vector<Seen>{{zp::NETWORK_ACCEPT, 0, 0}, {zp::NETWORK_DATA, 0, 10}, {zp::NETWORK_DATA, 0, 10}}));

  char read_back[10];
  EXPECT_EQ(network_manager.receive(0, read_back, 10, true), 10);
  EXPECT_EQ(network_manager.receive(0, read_back, 10), 10);
  EXPECT_EQ(std::string(read_back, 10), message);
  EXPECT_EQ(network_manager.genDataEvents(0), 0);
  EXPECT_EQ(network_manager.receive(0, read_back, 10), 0);
  EXPECT_EQ(listener->seen.size(), 3u);
}

TEST_F(NetworkManagerTest, AMessageWrittenInManySmallPiecesBecomesExactlyOneEvent) {
  NetworkManager& network_manager = NetworkManager::getInstance();
  auto* listener = new NetworkListener(true);
  int client = connectAndAccept();
  ASSERT_NE(client, -1);
  std::string first = makeMessage(300, 1);
  std::string second = makeMessage(4, 2);  // a prefix alone is a whole (empty) message
  std::string stream = first + second;

  int events = 0;
  for (size_t i = 0; i < stream.size(); i++) {
    ASSERT_TRUE(sendAll(client, stream.substr(i, 1)));
    ASSERT_TRUE(waitForBytes(0, 1));
    int result = network_manager.genDataEvents(0);
    ASSERT_NE(result, -1);
    events += result;
    // The first message is complete only with its last byte.
    EXPECT_EQ(events, i + 1 < first.size() ? 0 : (i + 1 < stream.size() ? 1 : 2)) << "after byte " << i;
  }
  EXPECT_EQ(listener->messages, (std::vector<std::string>{first, second}));
}

// A message larger than what the system buffers for an unread socket still
// arrives: the manager reads ahead instead of waiting for it all to queue up.
TEST_F(NetworkManagerTest, AMessageOfTheMaximumSizeArrivesWhole) {
  auto* listener = new NetworkListener(true);
  int client = connectAndAccept();
  ASSERT_NE(client, -1);
  std::string big = makeMessage(zp::MAX_MESSAGE_SIZE, 9);
  std::atomic<bool> sent{false};
  std::thread writer([&] { sent = sendAll(client, big); });
  int result = 0;
  for (int tries = 0; tries < POLL_TRIES && result == 0; tries++) {
    result = NetworkManager::getInstance().genDataEvents(0);
    if (result == 0) zp::platform::sleepMilliseconds(1);
  }
  writer.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(listener->messages.size(), 1u);
  EXPECT_TRUE(listener->messages[0] == big);
}

TEST_F(NetworkManagerTest, ALengthThatCannotFrameAMessageClosesTheConnection) {
  struct Case {
    int32_t prefix;
    const char* line;
  };
  const Case cases[] = {
      {0, "NetworkManager::genDataEvents(): Error! Bad message length (0) on sock index 0. Closing."},
      {3, "NetworkManager::genDataEvents(): Error! Bad message length (3) on sock index 0. Closing."},
      {-8, "NetworkManager::genDataEvents(): Error! Bad message length (-8) on sock index 0. Closing."},
      {zp::MAX_MESSAGE_SIZE + 1,
       "NetworkManager::genDataEvents(): Error! Bad message length (1048577) on sock index 0. Closing."},
  };
  NetworkManager& network_manager = NetworkManager::getInstance();
  for (const Case& c : cases) {
    auto* listener = new NetworkListener(true);
    int client = connectAndAccept();
    ASSERT_NE(client, -1);
    // A good message first: it is delivered before the bad length is met.
    ASSERT_TRUE(sendAll(client, makeMessage(8, 3) + prefixOnly(c.prefix) + "rest"));
    EXPECT_EQ(pollUntilSomething(0), 1) << c.prefix;
    EXPECT_EQ(pollUntilSomething(0), -1) << c.prefix;
    EXPECT_TRUE(logged(c.line)) << c.line;
    EXPECT_EQ(network_manager.getNumConnections(), 0);
    EXPECT_EQ(listener->seen,
              (std::vector<Seen>{{zp::NETWORK_ACCEPT, 0, 0}, {zp::NETWORK_DATA, 0, 8}, {zp::NETWORK_CLOSE, 0, 0}}))
        << c.prefix;
    EXPECT_TRUE(clientSeesEndOfStream(client));
    listener->setActive(false);
  }
}

TEST_F(NetworkManagerTest, APeerThatHangsUpIsClosedAfterItsCompleteMessages) {
  struct Case {
    std::string tail;  // what follows the complete messages
    const char* line;  // the error written, or null when none
  };
  const Case cases[] = {
      {"", nullptr},
      {"ab",
       "NetworkManager::genDataEvents(): Error! Sock index 0 closed by peer with 2 bytes of an incomplete message."},
      {makeMessage(10, 4).substr(0, 7),
       "NetworkManager::genDataEvents(): Error! Sock index 0 closed by peer with 7 bytes of an incomplete message."},
  };
  NetworkManager& network_manager = NetworkManager::getInstance();
  for (const Case& c : cases) {
    auto* listener = new NetworkListener(true);
    int client = connectAndAccept();
    ASSERT_NE(client, -1);
    size_t lines_before = messages().size();
    std::string a = makeMessage(20, 1), b = makeMessage(33, 2);
    ASSERT_TRUE(sendAll(client, a + b + c.tail));
    zp::platform::socketClose(client);
    clients.pop_back();
    EXPECT_EQ(pollUntilSomething(0), 1);
    EXPECT_EQ(pollUntilSomething(0), 1);
    EXPECT_EQ(pollUntilSomething(0), 0);
    EXPECT_EQ(network_manager.getNumConnections(), 0);
    EXPECT_EQ(listener->messages, (std::vector<std::string>{a, b}));
    EXPECT_EQ(listener->seen.back(), (Seen{zp::NETWORK_CLOSE, 0, 0}));
    std::vector<std::string> errors;
    std::vector<std::string> lines = messages();
    for (size_t i = lines_before; i < lines.size(); i++)
      if (lines[i].find("Error!") != std::string::npos) errors.push_back(lines[i]);
    EXPECT_EQ(errors, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << c.tail.size();
    listener->setActive(false);
  }
}

TEST_F(NetworkManagerTest, ShutDownClosesEveryConnectionFromIndexZero) {
  NetworkManager& network_manager = NetworkManager::getInstance();
  network_manager.setMaxSockets(2);
  auto* listener = new NetworkListener();
  int first = -1, second = -1;
  ASSERT_NE(connectAndAccept(&first), -1);
  ASSERT_NE(connectAndAccept(&second), -1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  network_manager.shutDown();
  EXPECT_EQ(network_manager.getNumConnections(), 0);
  EXPECT_FALSE(network_manager.isStarted());
  EXPECT_EQ(listener->seen, (std::vector<Seen>{{zp::NETWORK_ACCEPT, 0, 0},
                                               {zp::NETWORK_ACCEPT, 1, 0},
                                               {zp::NETWORK_CLOSE, 0, 0},
                                               {zp::NETWORK_CLOSE, 0, 0}}));
  for (int client : clients) EXPECT_TRUE(clientSeesEndOfStream(client));
  // The listening socket stays.
  EXPECT_TRUE(network_manager.isServer());
}

// Takes standard input's descriptor out of the way, so that the next socket
// opened gets descriptor 0, and puts it back afterwards. The manager's
// connections are closed first, so that none of them is left on the restored
// descriptor.
class DescriptorZeroFreed {
 public:
  DescriptorZeroFreed() : saved(fcntl(0, F_DUPFD_CLOEXEC, 3)) { ::close(0); }
  ~DescriptorZeroFreed() {
    NetworkManager& network_manager = NetworkManager::getInstance();
    while (network_manager.getNumConnections() > 0) network_manager.close(0);
    if (saved == -1) return;
    dup2(saved, 0);
    ::close(saved);
  }
  DescriptorZeroFreed(const DescriptorZeroFreed&) = delete;
  DescriptorZeroFreed& operator=(const DescriptorZeroFreed&) = delete;

 private:
  int saved;
};

bool descriptorZeroIsASocket() {
  struct stat info;
  return fstat(0, &info) == 0 && S_ISSOCK(info.st_mode);
}

bool descriptorZeroIsTheFile(const std::string& path) {
  struct stat zero, file;
  return fstat(0, &zero) == 0 && stat(path.c_str(), &file) == 0 && zero.st_dev == file.st_dev &&
         zero.st_ino == file.st_ino;
}

// Descriptor 0 is a valid socket on a system where standard input is closed.
TEST_F(NetworkManagerTest, AConnectionOnDescriptorZeroIsReadAndClosedLikeAnyOther) {
  // Started without standard input, the process gave descriptor 0 to the log,
  // which must not be taken away under it.
  if (descriptorZeroIsTheFile(log_path)) GTEST_SKIP() << "descriptor 0 holds the log";
  NetworkManager& network_manager = NetworkManager::getInstance();
  auto* listener = new NetworkListener(true);
  int client = connectClient(port);
  ASSERT_NE(client, -1);
  clients.push_back(client);
  DescriptorZeroFreed freed;
  ASSERT_EQ(acceptOne(), 0);
  ASSERT_TRUE(descriptorZeroIsASocket());

  std::string message = makeMessage(16, 3);
  ASSERT_TRUE(sendAll(client, message));
  EXPECT_TRUE(waitForBytes(0, 16));
  EXPECT_EQ(pollUntilSomething(0), 1);
  EXPECT_EQ(listener->messages, std::vector<std::string>{message});

  // The client hangs up: the manager closes its side, freeing descriptor 0.
  zp::platform::socketClose(client);
  clients.pop_back();
  EXPECT_EQ(pollUntilSomething(0), 0);
  EXPECT_EQ(network_manager.getNumConnections(), 0);
  EXPECT_EQ(listener->seen.back(), (Seen{zp::NETWORK_CLOSE, 0, 0}));
  EXPECT_EQ(fcntl(0, F_GETFD), -1);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(NetworkManagerTest, AConnectionMadeByTheManagerCarriesMessagesBothWays) {
  NetworkManager& network_manager = NetworkManager::getInstance();
  network_manager.setMaxSockets(2);
  auto* listener = new NetworkListener(true);
  int client_index = network_manager.connect("127.0.0.1", std::to_string(port));
  ASSERT_EQ(client_index, 0);
  int server_index = acceptOne();
  ASSERT_EQ(server_index, 1);

  std::string there = makeMessage(1000, 7), back = makeMessage(64, 8);
  EXPECT_EQ(network_manager.send(client_index, there.data(), 1000), 1000);
  EXPECT_EQ(pollUntilSomething(server_index), 1);
  EXPECT_EQ(network_manager.send(server_index, back.data(), 64), 64);
  EXPECT_EQ(pollUntilSomething(client_index), 1);
  EXPECT_EQ(listener->messages, (std::vector<std::string>{there, back}));

  // One more connection is over the limit.
  EXPECT_EQ(network_manager.connect("127.0.0.1", std::to_string(port)), -1);
  EXPECT_TRUE(logged("NetworkManager::connect(): Warning! At limit (2). Not connecting."));

  // Closing one end lets the other see the hang-up.
  EXPECT_EQ(network_manager.close(client_index), 0);
  EXPECT_EQ(pollUntilSomething(0), 0);
  EXPECT_EQ(network_manager.getNumConnections(), 0);
  EXPECT_EQ(listener->seen.back(), (Seen{zp::NETWORK_CLOSE, 0, 0}));
}

// Whole messages go out even when the socket takes only part of one; what it
// cannot take waits, up to a bound, and the peer gets every accepted message.
TEST_F(NetworkManagerTest, SendQueuesWhatTheSocketCannotTakeAndRefusesBeyondTheBacklog) {
  NetworkManager& network_manager = NetworkManager::getInstance();
  network_manager.setMaxSockets(2);
  auto* listener = new NetworkListener(true);
  ASSERT_EQ(network_manager.connect("127.0.0.1", std::to_string(port)), 0);
  ASSERT_EQ(acceptOne(), 1);

  std::string big = makeMessage(zp::MAX_MESSAGE_SIZE, 11);
  int accepted = 0;
  while (accepted < 64 && network_manager.send(0, big.data(), zp::MAX_MESSAGE_SIZE) == zp::MAX_MESSAGE_SIZE) accepted++;
  EXPECT_GE(accepted, zp::MAX_SEND_BACKLOG / zp::MAX_MESSAGE_SIZE);
  EXPECT_LT(accepted, 64);
  std::vector<std::string> lines = messages();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("NetworkManager::send(): Error! Sock index 0 has ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" bytes unsent. Message dropped."), std::string::npos) << lines[0];

  // Reading on one end and flushing on the other brings every accepted message.
  for (int tries = 0; tries < POLL_TRIES && static_cast<int>(listener->messages.size()) < accepted; tries++) {
    network_manager.genDataEvents(0);
    if (network_manager.genDataEvents(1) == 0) zp::platform::sleepMilliseconds(1);
  }
  ASSERT_EQ(static_cast<int>(listener->messages.size()), accepted);
  for (const std::string& message : listener->messages) EXPECT_TRUE(message == big);
  EXPECT_EQ(network_manager.isData(1), 0);
}

TEST_F(NetworkManagerTest, RefusedCallsLogAndReturnTheirErrors) {
  NetworkManager& network_manager = NetworkManager::getInstance();
  int client_index = network_manager.connect("127.0.0.1", std::to_string(port));
  ASSERT_EQ(client_index, 0);
  char buffer[16] = {};
  std::string mismatched = prefixOnly(12) + "abcd";

  EXPECT_EQ(network_manager.setServer("0", "127.0.0.1"), -1);
  EXPECT_EQ(network_manager.send(3, buffer, 8), -1);
  EXPECT_EQ(network_manager.send(0, buffer, 3), -1);
  EXPECT_EQ(network_manager.send(0, mismatched.data(), 8), -1);
  EXPECT_EQ(network_manager.receive(-1, buffer, 4), -1);
  EXPECT_EQ(network_manager.isData(1), -1);
  EXPECT_EQ(network_manager.isData(-1), -1);
  EXPECT_EQ(network_manager.genDataEvents(7), 0);
  EXPECT_EQ(network_manager.genDataEvents(-1), 0);
  EXPECT_EQ(network_manager.close(1), -1);
  EXPECT_EQ(network_manager.close(-2), -1);
  EXPECT_FALSE(network_manager.isValid("zp-step"));
  for (const char* label : {"zp-network", "zp-keyboard-network", "zp-mouse-network", "zp-custom-network"})
    EXPECT_TRUE(network_manager.isValid(label)) << label;
  EXPECT_EQ(network_manager.getNumConnections(), 1);

  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "NetworkManager::setServer(): Error! Already set up as server.",
                            "NetworkManager::send(): Error! Sock index 3 not connected.",
                            "NetworkManager::send(): Error! Bad message size (3).",
                            "NetworkManager::send(): Error! Length prefix (12) is not the message size (8).",
                            "NetworkManager::receive(): Error! Sock index -1 not connected.",
                            "NetworkManager::isData(): Error! Sock index 1 not connected.",
                            "NetworkManager::isData(): Error! Sock index -1 not connected.",
                            "NetworkManager::close(): sock_index (1) out of range.",
                            "NetworkManager::close(): sock_index (-2) out of range.",
                            "NetworkManager::isValid(): Error! NetworkManager does not handle zp-step.",
                        }));
}

// A prefix that differs from the message's size would leave the peer cutting
// the stream in the wrong places, smaller ones as much as larger ones: each is
// refused, and none of its bytes reaches the peer.
TEST_F(NetworkManagerTest, SendRefusesEveryLengthPrefixThatIsNotTheMessageSize) {
  NetworkManager& network_manager = NetworkManager::getInstance();
  network_manager.setMaxSockets(2);
  auto* listener = new NetworkListener(true);
  ASSERT_EQ(network_manager.connect("127.0.0.1", std::to_string(port)), 0);
  ASSERT_EQ(acceptOne(), 1);

  struct Case {
    int32_t prefix;
    const char* line;
  };
  const Case cases[] = {
      {4, "NetworkManager::send(): Error! Length prefix (4) is not the message size (8)."},
      {7, "NetworkManager::send(): Error! Length prefix (7) is not the message size (8)."},
      {9, "NetworkManager::send(): Error! Length prefix (9) is not the message size (8)."},
      {12, "NetworkManager::send(): Error! Length prefix (12) is not the message size (8)."},
      {0, "NetworkManager::send(): Error! Length prefix (0) is not the message size (8)."},
      {-8, "NetworkManager::send(): Error! Length prefix (-8) is not the message size (8)."},
  };
  for (const Case& c : cases) {
    size_t lines_before = messages().size();
    std::string wrong = prefixOnly(c.prefix) + "abcd";
    EXPECT_EQ(network_manager.send(0, wrong.data(), 8), -1) << c.prefix;
    std::vector<std::string> lines = messages();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(lines_before), lines.end()),
              std::vector<std::string>{c.line});
  }

  // The first bytes the peer gets are those of the next good message.
  std::string good = makeMessage(8, 6);
  EXPECT_EQ(network_manager.send(0, good.data(), 8), 8);
  EXPECT_EQ(pollUntilSomething(1), 1);
  EXPECT_EQ(listener->messages, std::vector<std::string>{good});
  EXPECT_EQ(network_manager.isData(1), 0);
}

TEST_F(NetworkManagerTest, AConnectionThatFailsIsClosedWithTheSystemsReason) {
  NetworkManager& network_manager = NetworkManager::getInstance();
  // A port that was free a moment ago: nobody listens on it.
  std::vector<zp::platform::SocketAddress> addresses;
  int code = 0;
  std::string text;
  ASSERT_EQ(zp::platform::socketResolve("127.0.0.1", "0", true, &addresses, &code, &text), 0);
  int probe = zp::platform::socketOpen(addresses[0]);
  ASSERT_EQ(zp::platform::socketBind(probe, addresses[0]), 0);
  int free_port = zp::platform::socketLocalPort(probe);
  zp::platform::socketClose(probe);

  auto* listener = new NetworkListener();
  ASSERT_EQ(network_manager.connect("127.0.0.1", std::to_string(free_port)), 0);
  EXPECT_EQ(pollUntilSomething(0), -1);
  EXPECT_EQ(network_manager.getNumConnections(), 0);
  EXPECT_EQ(listener->seen, (std::vector<Seen>{{zp::NETWORK_CLOSE, 0, 0}}));
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "NetworkManager::genDataEvents(): Error! recv() returned:",
                            "\t111 - Connection refused",
                        }));
}

class NetworkManagerWithoutServer : public zp_test::LogCapture {};

TEST_F(NetworkManagerWithoutServer, AcceptIsAnError) {
  NetworkManager& network_manager = NetworkManager::getInstance();
  EXPECT_FALSE(network_manager.isServer());
  EXPECT_EQ(network_manager.getServerPort(), -1);
  EXPECT_EQ(network_manager.accept(), -2);
  EXPECT_EQ(messages(), std::vector<std::string>{"NetworkManager::accept(): Error! Not setup as server."});
}

// A port another socket listens on cannot be bound: the log names the call
// that failed and the system's reason, and the manager stays without a server.
TEST_F(NetworkManagerWithoutServer, APortInUseIsReportedWithTheFailingCall) {
  std::vector<zp::platform::SocketAddress> addresses;
  int code = 0;
  std::string text;
  ASSERT_EQ(zp::platform::socketResolve("127.0.0.1", "0", true, &addresses, &code, &text), 0);
  const int holder = zp::platform::socketOpen(addresses[0]);
  ASSERT_EQ(zp::platform::socketBind(holder, addresses[0]), 0);
  ASSERT_EQ(zp::platform::socketListen(holder, 1), 0);
  const std::string port = std::to_string(zp::platform::socketLocalPort(holder));

  NetworkManager& network_manager = NetworkManager::getInstance();
  EXPECT_EQ(network_manager.setServer(port, "127.0.0.1"), -1);
  EXPECT_FALSE(network_manager.isServer());
  EXPECT_EQ(messages(), (std::vector<std::string>{"NetworkManager::setServer(): Error! bind() returned:",
                                                  "\t98 - Address already in use"}));
  zp::platform::socketClose(holder);
}

// The engine with networking on, driven through its real game loop, and the
// network manager listening on 127.0.0.1 for up to three connections.
class NetworkStep : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string config_path = zp_test::tempDir() + "/step-config.txt";
    log_path = zp_test::tempDir() + "/step.log";
    FILE* config = std::fopen(config_path.c_str(), "w");
    ASSERT_NE(config, nullptr);
    std::fputs("headless:true,\nnetworking:true,\n", config);
    std::fclose(config);
    setenv("ZEPHEL_CONFIG", config_path.c_str(), 1);
    setenv("ZEPHEL_LOG", log_path.c_str(), 1);
    ASSERT_EQ(zp::GameManager::getInstance().startUp(), 0);
    NetworkManager& network_manager = NetworkManager::getInstance();
    ASSERT_EQ(network_manager.setMaxSockets(3), 0);
    ASSERT_EQ(network_manager.setServer("0", "127.0.0.1"), 0);
    port = network_manager.getServerPort();
  }

  void TearDown() override {
    closeClients();
    zp::GameManager& game_manager = zp::GameManager::getInstance();
    if (game_manager.isStarted()) game_manager.shutDown();
    unsetenv("ZEPHEL_CONFIG");
    unsetenv("ZEPHEL_LOG");
  }

  void closeClients() {
    for (int client : clients)
      if (client != -1) zp::platform::socketClose(client);
    clients.clear();
  }

  std::string log_path;
  int port = -1;
  // The plain clients of the case under way; -1 for one that hung up.
  std::vector<int> clients;
};

// Records network events like NetworkListener, reading each message, and
// ends the game loop after its first pass.
class OnePassListener : public NetworkListener {
 public:
  OnePassListener() : NetworkListener(true) { registerInterest(zp::STEP_EVENT); }

  int eventHandler(const zp::Event* p_event) override {
    if (p_event->getType() != zp::STEP_EVENT) return NetworkListener::eventHandler(p_event);
    zp::GameManager::getInstance().setGameOver(true);
    return 1;
  }
};

// A connection closed during the sweep moves the later ones down one index;
// the one that takes its place is still looked at in the same pass.
TEST_F(NetworkStep, AMessageBehindAClosedConnectionIsDeliveredInTheSamePass) {
  struct Case {
    int closing;   // the index of the connection that ends
    bool hang_up;  // its client hangs up, or else sends a bad length
  };
  const Case cases[] = {{0, false}, {0, true}, {1, false}, {1, true}};
  NetworkManager& network_manager = NetworkManager::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE("closing " + std::to_string(c.closing) + (c.hang_up ? ", hang-up" : ", bad length"));
    for (int i = 0; i < 3; i++) {
      int client = connectClient(port);
      ASSERT_NE(client, -1);
      clients.push_back(client);
      ASSERT_EQ(acceptOne(), i);
    }
    if (c.hang_up) {
      zp::platform::socketClose(clients[static_cast<size_t>(c.closing)]);
      clients[static_cast<size_t>(c.closing)] = -1;
    } else {
      ASSERT_TRUE(sendAll(clients[static_cast<size_t>(c.closing)], prefixOnly(2) + "rest"));
      ASSERT_TRUE(waitForBytes(c.closing, 8));
    }
    // Only the connection right behind the closing one has a message.
    std::string message = makeMessage(24, c.closing);
    ASSERT_TRUE(sendAll(clients[static_cast<size_t>(c.closing) + 1], message));
    ASSERT_TRUE(waitForBytes(c.closing + 1, 24));

    auto* listener = new OnePassListener();
    zp::GameManager::getInstance().run();
    EXPECT_EQ(zp::GameManager::getInstance().getStepCount(), 1);
    EXPECT_EQ(listener->seen,
              (std::vector<Seen>{{zp::NETWORK_CLOSE, c.closing, 0}, {zp::NETWORK_DATA, c.closing, 24}}));
    EXPECT_EQ(listener->messages, std::vector<std::string>{message});
    EXPECT_EQ(network_manager.getNumConnections(), 2);

    listener->setActive(false);
    while (network_manager.getNumConnections() > 0) network_manager.close(0);
    closeClients();
  }
}

// The soak: many clients writing many messages in random pieces while the
// real game loop turns them into events.
constexpr int SOAK_CLIENTS = 50;
constexpr int SOAK_MESSAGES = 1000;
constexpr int SOAK_FRAME_TIME = 33;
// Both sides give up after this long, whatever happened.
constexpr auto SOAK_LIMIT = std::chrono::seconds(40);

// Message number seq of a client: prefix, client, seq, then bytes that
// depend on all three and the position.
std::string soakMessage(int client, int seq, int size) {
  std::string message(static_cast<size_t>(size), '\0');
  int32_t head[3] = {size, client, seq};
  std::memcpy(&message[0], head, sizeof(head));
  for (int i = 12; i < size; i++)
    message[static_cast<size_t>(i)] = static_cast<char>((client * 131 + seq * 17 + i) & 0xff);
  return message;
}

// Whether the bytes are exactly message seq of that client.
bool isSoakMessage(const char* data, int size, int client, int seq) {
  int32_t head[3];
  std::memcpy(head, data, sizeof(head));
  if (head[0] != size || head[1] != client || head[2] != seq) return false;
  for (int i = 12; i < size; i++)
    if (data[i] != static_cast<char>((client * 131 + seq * 17 + i) & 0xff)) return false;
  return true;
}

int soakSize(std::mt19937& rng) { return std::uniform_int_distribution<int>(12, 2048)(rng); }

// Writes every client's messages in random pieces, round robin, never
// waiting on one socket; hangs up each client once all its messages are out.
void runSoakClients(int port, std::chrono::steady_clock::time_point deadline, std::atomic<bool>* stop,
                    std::atomic<int>* connected) {
  struct Client {
    int sock = -1;
    int seq = 0;
    std::string current;
    size_t offset = 0;
    std::mt19937 rng;
  };
  std::vector<Client> clients(SOAK_CLIENTS);
  for (int c = 0; c < SOAK_CLIENTS; c++) {
    clients[c].sock = connectClient(port);
    clients[c].rng.seed(1000u + static_cast<unsigned>(c));
    clients[c].current = soakMessage(c, 0, soakSize(clients[c].rng));
    if (clients[c].sock != -1) (*connected)++;
  }
  std::mt19937 pieces(7);
  int open = SOAK_CLIENTS;
  while (open > 0 && !*stop && std::chrono::steady_clock::now() < deadline) {
    bool progress = false;
    open = 0;
    for (int c = 0; c < SOAK_CLIENTS; c++) {
      Client& client = clients[c];
      if (client.sock == -1) continue;
      open++;
      size_t piece = std::uniform_int_distribution<size_t>(1, 3000)(pieces);
      piece = std::min(piece, client.current.size() - client.offset);
      long n = zp::platform::socketSend(client.sock, client.current.data() + client.offset, piece);
      if (n <= 0) {
        if (n == -1 && zp::platform::socketWouldBlock(zp::platform::socketError())) continue;
        zp::platform::socketClose(client.sock);  // the server dropped it: the test sees the shortfall
        client.sock = -1;
        continue;
      }
      progress = true;
      client.offset += static_cast<size_t>(n);
      if (client.offset < client.current.size()) continue;
      client.offset = 0;
      if (++client.seq < SOAK_MESSAGES) {
        client.current = soakMessage(c, client.seq, soakSize(client.rng));
      } else {
        zp::platform::socketClose(client.sock);
        client.sock = -1;
      }
    }
    if (!progress) zp::platform::sleepMilliseconds(1);
  }
  for (Client& client : clients)
    if (client.sock != -1) zp::platform::socketClose(client.sock);
}

// Reads every announced message off its connection and checks it; ends the
// loop once every client has hung up, or at the deadline.
class SoakReceiver : public zp::Object {
 public:
  explicit SoakReceiver(std::chrono::steady_clock::time_point end) : deadline(end), next_seq(SOAK_CLIENTS, 0) {
    registerInterest(zp::NETWORK_EVENT);
    registerInterest(zp::STEP_EVENT);
  }

  int eventHandler(const zp::Event* p_event) override {
    if (p_event->getType() == zp::STEP_EVENT) {
      auto now = std::chrono::steady_clock::now();
      if (steps > 0) {
        double pass = std::chrono::duration<double, std::milli>(now - last_step).count();
        passes.push_back(pass);
      }
      last_step = now;
      steps++;
      if (closes == SOAK_CLIENTS || now > deadline) zp::GameManager::getInstance().setGameOver(true);
      return 1;
    }
    const auto* p_network = dynamic_cast<const zp::EventNetwork*>(p_event);
    if (p_network == nullptr) return 0;
    if (p_network->getLabel() == zp::NETWORK_CLOSE) {
      closes++;
      return 1;
    }
    if (p_network->getLabel() != zp::NETWORK_DATA) return 1;
    if (received == 0) first_message = std::chrono::steady_clock::now();
    int bytes = p_network->getBytes();
    if (buffer.size() < static_cast<size_t>(bytes)) buffer.resize(static_cast<size_t>(bytes));
    int got = zp::NetworkManager::getInstance().receive(p_network->getSocketIndex(), buffer.data(), bytes);
    received++;
    last_message = std::chrono::steady_clock::now();
    int32_t head[3] = {0, -1, -1};
    if (got == bytes && bytes >= 12) std::memcpy(head, buffer.data(), sizeof(head));
    int client = head[1];
    if (got != bytes || client < 0 || client >= SOAK_CLIENTS ||
        !isSoakMessage(buffer.data(), bytes, client, next_seq[client])) {
      if (faults.size() < 5)
        faults.push_back("client " + std::to_string(client) + " seq " + std::to_string(head[2]) + " bytes " +
                         std::to_string(bytes) + " got " + std::to_string(got));
      return 1;
    }
    next_seq[client]++;
    return 1;
  }

  std::chrono::steady_clock::time_point deadline;
  std::chrono::steady_clock::time_point last_step, first_message, last_message;
  std::vector<int> next_seq;
  std::vector<char> buffer;
  std::vector<std::string> faults;
  int steps = 0;
  int received = 0;
  int closes = 0;
  // The time from each step event to the next, in milliseconds.
  std::vector<double> passes;
};

TEST(NetworkManagerSoak, FiftyClientsEveryMessageArrivesIntactAndInOrderWhileTheLoopKeepsItsPace) {
  std::string dir = zp_test::tempDir();
  std::string config_path = dir + "/soak-config.txt";
  std::string log_path = dir + "/soak.log";
  FILE* config = std::fopen(config_path.c_str(), "w");
  ASSERT_NE(config, nullptr);
  std::fprintf(config, "headless:true,\nnetworking:true,\nframe_time:%d,\n", SOAK_FRAME_TIME);
  std::fclose(config);
  setenv("ZEPHEL_CONFIG", config_path.c_str(), 1);
  setenv("ZEPHEL_LOG", log_path.c_str(), 1);

  zp::GameManager& game_manager = zp::GameManager::getInstance();
  NetworkManager& network_manager = NetworkManager::getInstance();
  ASSERT_EQ(game_manager.startUp(), 0);
  ASSERT_TRUE(network_manager.isStarted());
  network_manager.setMaxSockets(SOAK_CLIENTS);
  ASSERT_EQ(network_manager.setServer("0", "127.0.0.1"), 0);

  auto deadline = std::chrono::steady_clock::now() + SOAK_LIMIT;
  auto* receiver = new SoakReceiver(deadline);
  std::atomic<bool> stop{false};
  std::atomic<int> connected{0};
  std::thread clients(runSoakClients, network_manager.getServerPort(), deadline, &stop, &connected);
  auto start = std::chrono::steady_clock::now();
  game_manager.run();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  stop = true;
  clients.join();

  int received = receiver->received;
  double message_seconds = std::chrono::duration<double>(receiver->last_message - receiver->first_message).count();
  std::vector<double> passes = receiver->passes;
  std::sort(passes.begin(), passes.end());
  double median_pass = passes.empty() ? 0.0 : passes[passes.size() / 2];
  double worst_pass = passes.empty() ? 0.0 : passes.back();
  std::printf(
      "soak: %d messages in %.2f s (%.0f messages/s while data flowed), %d passes, median pass %.1f ms, "
      "worst pass %.1f ms\n",
      received, seconds, message_seconds > 0 ? received / message_seconds : 0.0, receiver->steps, median_pass,
      worst_pass);
  EXPECT_EQ(connected, SOAK_CLIENTS);
  EXPECT_EQ(receiver->faults, std::vector<std::string>{});
  EXPECT_EQ(received, SOAK_CLIENTS * SOAK_MESSAGES);
  EXPECT_EQ(receiver->next_seq, std::vector<int>(SOAK_CLIENTS, SOAK_MESSAGES));
  EXPECT_EQ(receiver->closes, SOAK_CLIENTS);
  EXPECT_EQ(network_manager.getNumConnections(), 0);
  // Network data gets at most a fifth of each pass, so the loop goes on at its
  // frame rate while the data waits; a loop that drained everything first would
  // stretch its passes. The median is immune to the odd pass a busy machine delays.
  ASSERT_FALSE(passes.empty());
  EXPECT_LT(median_pass, 1.5 * SOAK_FRAME_TIME);

  game_manager.shutDown();
  unsetenv("ZEPHEL_CONFIG");
  unsetenv("ZEPHEL_LOG");
  int residual = 0;
  for (const std::string& m : zp_test::logMessages(log_path))
    if (m == "GameManager::run(): Warning! Residual network data.") residual++;
  std::printf("soak: %d passes ended with residual network data\n", residual);
}

}  // namespace

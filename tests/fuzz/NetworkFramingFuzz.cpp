// Sends an arbitrary byte stream from a client socket to the network manager
// in uneven pieces, reading each announced message off as a receiver would,
// and checks the result against a plain walk of the same bytes: the same
// messages in the same order, and the connection closed at the end (by the
// bad length that stopped the walk, or by the client's hang-up).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zephel/core/LogManager.h>
#include <zephel/net/NetworkManager.h>
#include "platform/platform.h"

namespace {

// Passes of the manager without any progress before the run counts as hung.
constexpr int MAX_IDLE_PASSES = 2000;

void fail(const char* what) {
  std::fprintf(stderr, "NetworkFramingFuzz: %s\n", what);
  std::abort();
}

// The listening port, set up once for the whole run.
int serverPort() {
  static int port = -1;
  if (port == -1) {
    setenv("ZEPHEL_LOG", "/dev/null", 1);
    zp::LogManager::getInstance().startUp();
    zp::NetworkManager& network_manager = zp::NetworkManager::getInstance();
    network_manager.startUp();
    if (network_manager.setServer("0", "127.0.0.1") != 0) fail("cannot listen on 127.0.0.1");
    port = network_manager.getServerPort();
  }
  return port;
}

int connectClient(int port) {
  std::vector<zp::platform::SocketAddress> addresses;
  int code = 0;
  std::string text;
  if (zp::platform::socketResolve("127.0.0.1", std::to_string(port), false, &addresses, &code, &text) != 0)
    fail("cannot resolve 127.0.0.1");
  int client = zp::platform::socketOpen(addresses[0]);
  if (client == -1 || zp::platform::socketConnect(client, addresses[0]) != 0) fail("cannot connect");
  return client;
}

// The messages a plain walk of the stream finds before its first bad length
// or its unfinished tail.
std::vector<std::string> expectedMessages(const uint8_t* data, size_t size) {
  std::vector<std::string> messages;
  size_t pos = 0;
  while (size - pos >= 4) {
    int32_t length;
    std::memcpy(&length, data + pos, 4);
    if (length < 4 || length > zp::MAX_MESSAGE_SIZE) break;
    if (size - pos < static_cast<size_t>(length)) break;
    messages.emplace_back(reinterpret_cast<const char*>(data + pos), static_cast<size_t>(length));
    pos += static_cast<size_t>(length);
  }
  return messages;
}

// One call of the manager; a complete message is taken off as a receiver of
// its event would. Returns whether anything happened.
bool pump(std::vector<std::string>* received) {
  zp::NetworkManager& network_manager = zp::NetworkManager::getInstance();
  if (network_manager.getNumConnections() == 0) return false;
  int result = network_manager.genDataEvents(0);
  if (result != 1) return result == -1 || network_manager.getNumConnections() == 0;
  int32_t length = 0;
  if (network_manager.receive(0, &length, 4, true) != 4) fail("an announced message has no length");
  std::string message(static_cast<size_t>(length), '\0');
  if (network_manager.receive(0, &message[0], length) != length) fail("an announced message is short");
  received->push_back(message);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zp::NetworkManager& network_manager = zp::NetworkManager::getInstance();
  int client = connectClient(serverPort());
  int idle = 0;
  while (network_manager.accept() < 0) {
    if (++idle > MAX_IDLE_PASSES) fail("the connection was never accepted");
    zp::platform::sleepMilliseconds(1);
  }

  std::vector<std::string> received;
  // Uneven pieces from a fixed sequence, so a run can be replayed exactly.
  uint32_t state = static_cast<uint32_t>(size) * 2654435761u + 1;
  size_t sent = 0;
  idle = 0;
  while (sent < size) {
    state = state * 1664525u + 1013904223u;
    size_t piece = 1 + (state >> 16) % 97;
    if (piece > size - sent) piece = size - sent;
    long n = zp::platform::socketSend(client, data + sent, piece);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      idle = 0;
    } else if (n == -1 && zp::platform::socketWouldBlock(zp::platform::socketError())) {
      if (++idle > MAX_IDLE_PASSES) fail("the manager stopped reading");
    } else {
      break;  // the manager dropped the connection: only a bad length may do that
    }
    pump(&received);
  }
  zp::platform::socketShutdownWrite(client);

  idle = 0;
  while (network_manager.getNumConnections() > 0) {
    if (pump(&received)) {
      idle = 0;
    } else if (++idle > MAX_IDLE_PASSES) {
      fail("the connection was not closed after the client hung up");
    } else if (idle > 10) {
      zp::platform::sleepMilliseconds(1);
    }
  }
  zp::platform::socketClose(client);

  if (received != expectedMessages(data, size)) fail("the messages differ from the stream's");
  return 0;
}

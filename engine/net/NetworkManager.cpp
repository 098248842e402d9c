/*
 * Keeps one optional listening socket and a list of connections, each with its own input and
 * output buffers, and delivers network events to interested objects through onEvent. Messages are
 * framed by a length prefix that counts the whole message, prefix included. genDataEvents is
 * called per connection to flush queued output, read just enough input and raise NETWORK_DATA once
 * a full message is held, without consuming it. receive then takes the bytes, and send queues a
 * message and flushes what the socket will take. close raises NETWORK_CLOSE and then removes the
 * entry by its id, since handlers may change the list meanwhile.
 */
#include <zephel/net/NetworkManager.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <zephel/core/LogManager.h>
#include <zephel/events/EventNetwork.h>
#include "platform/platform.h"

namespace zp {

namespace {

// The labels this manager delivers, for Object::registerInterest.
Manager& getNetwork() { return NetworkManager::getInstance(); }
// Each label is passed to Manager::claim with getNetwork during static initialization; the bools
// are kept only so the calls run.
const bool claimed_0 = Manager::claim(NETWORK_EVENT, getNetwork);
const bool claimed_1 = Manager::claim(KEYBOARD_NETWORK_EVENT, getNetwork);
const bool claimed_2 = Manager::claim(MOUSE_NETWORK_EVENT, getNetwork);
const bool claimed_3 = Manager::claim(CUSTOM_NETWORK_EVENT, getNetwork);

// Connections the kernel queues for us between two accept calls.
constexpr int LISTEN_BACKLOG = 128;
// Bytes asked of the socket per read: many small messages arrive in one call.
constexpr size_t READ_CHUNK = 64 * 1024;
// The prefix is a four-byte int at the front of each message, so no message can be shorter than
// four bytes.
constexpr int PREFIX_SIZE = 4;

// The length prefix at the front of the held bytes (machine byte order).
int readPrefix(const std::vector<char>& in, size_t start) {
  int prefix = 0;
  // Callers check that at least PREFIX_SIZE bytes are held from start before calling.
  std::memcpy(&prefix, in.data() + start, PREFIX_SIZE);
  return prefix;
}

void logSocketError(int code) {
  LogManager::getInstance().writeLog("\t%d - %s", code, platform::socketErrorText(code).c_str());
}

// A socket opened on the first address of host and port that set_up takes;
// set_up names the call that failed on it, or gives null. -1 when no address
// serves, after resolve_failed or call_failed (the last failure's call in its
// %s) and the system's error.
template <typename SetUp>
int openSocket(const std::string& host, const std::string& port, bool passive, const char* resolve_failed,
               const char* call_failed, SetUp set_up) {
  LogManager& log_manager = LogManager::getInstance();
  std::vector<platform::SocketAddress> addresses;
  int code = 0;
  std::string text;
  if (platform::socketResolve(host, port, passive, &addresses, &code, &text) == -1) {
    log_manager.writeLog("%s", resolve_failed);
    log_manager.writeLog("\t%d - %s", code, text.c_str());
    return -1;
  }
  // A resolved name has at least one address, so failed is set when the loop ends.
  const char* failed = nullptr;
  // Addresses are tried in resolved order; the first one that opens and passes set_up wins, and
  // each socket that fails set_up is closed.
  for (const platform::SocketAddress& address : addresses) {
    const int new_sock = platform::socketOpen(address);
    if (new_sock == -1) {
      failed = "socket()";
      code = platform::socketError();
      continue;
    }
    failed = set_up(new_sock, address);
    if (failed == nullptr) return new_sock;
    code = platform::socketError();
    platform::socketClose(new_sock);
  }
  // call_failed is a format string, and the name of the last failing call is put into its %s.
  log_manager.writeLog(call_failed, failed);
  logSocketError(code);
  return -1;
}

}  // namespace

// sock -1 means no server; ids start at 1 and only ever grow, so an id is never given to two
// connections.
NetworkManager::NetworkManager() : sock(-1), max_sockets(1), next_id(1) { setType("NetworkManager"); }

NetworkManager::~NetworkManager() {
  // At program exit nobody is left to hear close events: just release the sockets.
  for (const Connection& connection : connections)
    if (connection.sock >= 0) platform::socketClose(connection.sock);
  if (sock != -1) platform::socketClose(sock);
}

NetworkManager& NetworkManager::getInstance() {
  static NetworkManager network_manager;
  return network_manager;
}

int NetworkManager::startUp() {
  Manager::startUp();
  LogManager::getInstance().writeLog(5, "NetworkManager::startUp(): successfully started.");
  return 0;
}

void NetworkManager::shutDown() {
  // Always index 0: each close moves the rest down, so they go in list order.
  while (!connections.empty()) close(0);
  Manager::shutDown();
  LogManager::getInstance().writeLog(5, "NetworkManager::shutDown(): successfully stopped.");
}

bool NetworkManager::isValid(std::string event_name) const {
  if (event_name == NETWORK_EVENT) return true;
  if (event_name == KEYBOARD_NETWORK_EVENT) return true;
  if (event_name == MOUSE_NETWORK_EVENT) return true;
  if (event_name == CUSTOM_NETWORK_EVENT) return true;
  LogManager::getInstance().writeLog("NetworkManager::isValid(): Error! NetworkManager does not handle %s.",
                                     event_name.c_str());
  return false;
}

int NetworkManager::setServer(std::string port, std::string host) {
  LogManager& log_manager = LogManager::getInstance();
  // Only one listening socket is kept, so a second setServer is refused.
  if (sock != -1) {
    log_manager.writeLog("NetworkManager::setServer(): Error! Already set up as server.");
    return -1;
  }
  const int new_sock = openSocket(host, port, true, "NetworkManager::setServer(): Error! getaddrinfo() returned:",
                                  "NetworkManager::setServer(): Error! %s returned:",
                                  [](int candidate, const platform::SocketAddress& address) -> const char* {
                                    platform::socketSetReuseAddress(candidate);
                                    if (platform::socketBind(candidate, address) == -1) return "bind()";
                                    if (platform::socketListen(candidate, LISTEN_BACKLOG) == -1) return "listen()";
                                    // Non-blocking so that accept returns at once when no
                                    // connection is waiting.
                                    if (platform::socketSetNonBlocking(candidate) == -1) return "fcntl()";
                                    return nullptr;
                                  });
  if (new_sock == -1) return -1;
  sock = new_sock;
  // The port is read back from the bound socket rather than taken from the argument.
  log_manager.writeLog(1, "NetworkManager::setServer(): Listening on port %d.", getServerPort());
  return 0;
}

bool NetworkManager::isServer() const { return sock != -1; }

int NetworkManager::getServerPort() const {
  if (sock == -1) return -1;
  return platform::socketLocalPort(sock);
}

int NetworkManager::setMaxSockets(int new_max_sockets) {
  if (new_max_sockets < 1) {
    LogManager::getInstance().writeLog("NetworkManager::setMaxSockets(): Warning! max_sockets (%d) below 1. Ignored.",
                                       new_max_sockets);
    return -1;
  }
  max_sockets = new_max_sockets;
  return 0;
}

int NetworkManager::getMaxSockets() const { return max_sockets; }

int NetworkManager::getNumConnections() const { return static_cast<int>(connections.size()); }

// An entry whose sock is -1 is in the middle of being closed and counts as not connected.
bool NetworkManager::validIndex(int sock_index) const {
  // Descriptor 0 is a socket like any other once standard input is closed.
  return sock_index >= 0 && sock_index < getNumConnections() && connections[sock_index].sock >= 0;
}

int NetworkManager::addConnection(int new_sock, const char* out_of_memory) {
  // The new entry goes at the end, so its index is the current count.
  const int sock_index = getNumConnections();
  try {
    Connection connection;
    connection.id = next_id++;
    connection.sock = new_sock;
    connections.push_back(std::move(connection));
  } catch (const std::bad_alloc&) {
    LogManager::getInstance().writeLog("%s", out_of_memory);
    // On failure the socket is closed here, so the caller never has to release it.
    platform::socketClose(new_sock);
    return -1;
  }
  return sock_index;
}

// Returns the new index, -1 when nothing is waiting or the limit is reached, and -2 on error.
int NetworkManager::accept() {
  LogManager& log_manager = LogManager::getInstance();
  if (sock == -1) {
    log_manager.writeLog("NetworkManager::accept(): Error! Not setup as server.");
    return -2;
  }
  int new_sock = platform::socketAccept(sock);
  if (new_sock == -1) {
    int code = platform::socketError();
    if (platform::socketWouldBlock(code)) {
      log_manager.writeLog(15, "NetworkManager::accept(): No new connection. Not blocking.");
      return -1;
    }
    log_manager.writeLog("NetworkManager::accept(): Error! accept() returned:");
    logSocketError(code);
    return -2;
  }
  // At the limit the connection is accepted and then closed at once, so the peer sees it drop.
  if (getNumConnections() >= max_sockets) {
    log_manager.writeLog(1, "NetworkManager::accept(): Warning! accept() connection, but at limit (%d).", max_sockets);
    log_manager.writeLog(1, "\tUse NM.setMaxSockets() to change.");
    platform::socketClose(new_sock);
    return -1;
  }
  const int sock_index = addConnection(new_sock, "NetworkManager::accept(): Error! Out of memory.");
  if (sock_index == -1) return -2;
  log_manager.writeLog(1, "NetworkManager::accept(): New connection.");
  EventNetwork event(NETWORK_ACCEPT);
  event.setSocketIndex(sock_index);
  event.setBytes(0);
  // Handlers see the new index with a byte count of 0.
  onEvent(&event);
  return sock_index;
}

int NetworkManager::connect(std::string host, std::string port) {
  LogManager& log_manager = LogManager::getInstance();
  // The limit is checked before any socket is opened, so a refused connect costs nothing.
  if (getNumConnections() >= max_sockets) {
    log_manager.writeLog("NetworkManager::connect(): Warning! At limit (%d). Not connecting.", max_sockets);
    return -1;
  }
  const int new_sock = openSocket(host, port, false, "NetworkManager::connect(): Error! getaddrinfo() returned:",
                                  "NetworkManager::connect(): Error! %s returned:",
                                  [](int candidate, const platform::SocketAddress& address) -> const char* {
                                    // A connection under way counts: whether it succeeds shows when it is read.
                                    if (platform::socketSetNonBlocking(candidate) == -1) return "fcntl()";
                                    if (platform::socketConnect(candidate, address) == -1) return "connect()";
                                    return nullptr;
                                  });
  if (new_sock == -1) return -1;
  const int sock_index = addConnection(new_sock, "NetworkManager::connect(): Error! Out of memory.");
  if (sock_index == -1) return -1;
  log_manager.writeLog(1, "NetworkManager::connect(): New connection.");
  return sock_index;
}

int NetworkManager::isData(int sock_index) {
  LogManager& log_manager = LogManager::getInstance();
  if (!validIndex(sock_index)) {
    log_manager.writeLog("NetworkManager::isData(): Error! Sock index %d not connected.", sock_index);
    return -1;
  }
  const Connection& connection = connections[sock_index];
  int waiting = platform::socketBytesWaiting(connection.sock);
  if (waiting == -1) {
    int code = platform::socketError();
    log_manager.writeLog("NetworkManager::isData(): Error! ioctl()/ioctlsocket() returned:");
    logSocketError(code);
    return -1;
  }
  // Bytes already read off the socket but not taken count as waiting too.
  return static_cast<int>(connection.in_end - connection.in_start) + waiting;
}

// Reads in READ_CHUNK steps until at least wanted bytes are held or the socket would block; 0
// means it stopped for lack of data, end of stream or a closed peer, and -1 means an error, with
// its code in error_code.
int NetworkManager::fill(Connection& connection, size_t wanted, int* error_code) {
  if (connection.peer_closed) return 0;
  size_t held = connection.in_end - connection.in_start;
  if (held == 0) {
    connection.in_start = connection.in_end = 0;
    // Give back what a large message took once it has been read.
    if (connection.in.size() > 2 * READ_CHUNK) std::vector<char>().swap(connection.in);
  } else if (connection.in_start >= held) {
    // Move the held bytes to the front once the taken ones outweigh them:
    // each byte moves a bounded number of times.
    std::memmove(connection.in.data(), connection.in.data() + connection.in_start, held);
    connection.in_start = 0;
    connection.in_end = held;
  }
  while (held < wanted) {
    // Keeps READ_CHUNK free bytes past in_end before each receive, so the read never runs past the
    // buffer.
    if (connection.in.size() < connection.in_end + READ_CHUNK) {
      try {
        connection.in.resize(connection.in_end + READ_CHUNK);
      } catch (const std::bad_alloc&) {
        *error_code = ENOMEM;
        return -1;
      }
    }
    long n = platform::socketReceive(connection.sock, connection.in.data() + connection.in_end, READ_CHUNK, false);
    if (n > 0) {
      connection.in_end += static_cast<size_t>(n);
      held += static_cast<size_t>(n);
      continue;
    }
    // A zero-byte read is the peer's orderly close; bytes already held can still be taken.
    if (n == 0) {
      connection.peer_closed = true;
      return 0;
    }
    int code = platform::socketError();
    // Nothing more for now: held may still be below wanted, and the caller checks again.
    if (platform::socketWouldBlock(code)) return 0;
    // A failed stream (reset, refused) has nothing more to give.
    connection.peer_closed = true;
    *error_code = code;
    return -1;
  }
  return 0;
}

// Sends from out_start until all is gone or the socket would block; bytes it won't take yet stay
// queued for the next call.
int NetworkManager::flush(Connection& connection, int* error_code) {
  while (connection.out_start < connection.out.size()) {
    long n = platform::socketSend(connection.sock, connection.out.data() + connection.out_start,
                                  connection.out.size() - connection.out_start);
    if (n > 0) {
      connection.out_start += static_cast<size_t>(n);
      continue;
    }
    int code = platform::socketError();
    // A zero-byte send is treated as a failure, like any error other than would-block.
    if (n == -1 && platform::socketWouldBlock(code)) return 0;
    // The peer cannot take these bytes any more; keeping them would only grow.
    connection.out.clear();
    connection.out_start = 0;
    *error_code = code;
    return -1;
  }
  // Everything went out, so the buffer starts empty again.
  connection.out.clear();
  connection.out_start = 0;
  return 0;
}

// Returns 1 when a full message is held and announced, 0 when more is needed or the peer closed
// cleanly, and -1 after an error closes the connection. The message stays held until receive takes
// it, so the event repeats on later calls until then.
int NetworkManager::genDataEvents(int sock_index) {
  if (!validIndex(sock_index)) return 0;
  LogManager& log_manager = LogManager::getInstance();
  Connection& connection = connections[sock_index];
  int code = 0;
  // Queued output is sent first; a failed send is only logged and does not close the connection
  // here.
  if (connection.out_start < connection.out.size() && flush(connection, &code) == -1) {
    log_manager.writeLog("NetworkManager::genDataEvents(): Error! send() returned:");
    logSocketError(code);
  }

  // Read only when the held bytes do not already make a complete message.
  size_t held = connection.in_end - connection.in_start;
  size_t wanted = PREFIX_SIZE;
  if (held >= PREFIX_SIZE) {
    int prefix = readPrefix(connection.in, connection.in_start);
    // A bad prefix sets wanted to 0, so no read happens and the length check below closes the
    // connection.
    wanted = (prefix >= PREFIX_SIZE && prefix <= MAX_MESSAGE_SIZE) ? static_cast<size_t>(prefix) : 0;
  }
  if (held < wanted && fill(connection, wanted, &code) == -1) {
    log_manager.writeLog("NetworkManager::genDataEvents(): Error! recv() returned:");
    logSocketError(code);
    close(sock_index);
    return -1;
  }
  held = connection.in_end - connection.in_start;

  // With no complete prefix, the connection closes only when the peer has closed; otherwise the
  // next call tries again.
  if (held < PREFIX_SIZE) {
    if (connection.peer_closed) {
      if (held > 0)
        log_manager.writeLog(
            "NetworkManager::genDataEvents(): Error! Sock index %d closed by peer with %d bytes of an incomplete message.",
            sock_index, static_cast<int>(held));
      else
        log_manager.writeLog(1, "NetworkManager::genDataEvents(): Sock index %d closed by peer.", sock_index);
      close(sock_index);
    }
    return 0;
  }
  int prefix = readPrefix(connection.in, connection.in_start);
  // Valid lengths run from PREFIX_SIZE up to MAX_MESSAGE_SIZE; 0, negatives and oversized prefixes
  // end the connection.
  if (prefix < PREFIX_SIZE || prefix > MAX_MESSAGE_SIZE) {
    log_manager.writeLog("NetworkManager::genDataEvents(): Error! Bad message length (%d) on sock index %d. Closing.",
                         prefix, sock_index);
    close(sock_index);
    return -1;
  }
  // For example, prefix 100 with 60 held waits for the other 40 bytes.
  if (held < static_cast<size_t>(prefix)) {
    if (connection.peer_closed) {
      log_manager.writeLog(
          "NetworkManager::genDataEvents(): Error! Sock index %d closed by peer with %d bytes of an incomplete message.",
          sock_index, static_cast<int>(held));
      close(sock_index);
    }
    return 0;
  }
  log_manager.writeLog(15, "NetworkManager::genDataEvents(): have full message (%d bytes).", prefix);
  EventNetwork event(NETWORK_DATA);
  event.setSocketIndex(sock_index);
  event.setBytes(prefix);
  onEvent(&event);
  return 1;
}

// The buffer must begin with its own length, as the receiving side reads it; returns bytes once
// the message is queued, even if none of it has been sent yet.
int NetworkManager::send(int sock_index, const void* buffer, int bytes) {
  LogManager& log_manager = LogManager::getInstance();
  if (!validIndex(sock_index)) {
    log_manager.writeLog("NetworkManager::send(): Error! Sock index %d not connected.", sock_index);
    return -1;
  }
  if (buffer == nullptr || bytes < PREFIX_SIZE || bytes > MAX_MESSAGE_SIZE) {
    log_manager.writeLog("NetworkManager::send(): Error! Bad message size (%d).", bytes);
    return -1;
  }
  int prefix = 0;
  // Copied in machine byte order, the same way readPrefix reads it on the other side.
  std::memcpy(&prefix, buffer, PREFIX_SIZE);
  if (prefix != bytes) {
    log_manager.writeLog("NetworkManager::send(): Error! Length prefix (%d) is not the message size (%d).", prefix,
                         bytes);
    return -1;
  }
  Connection& connection = connections[sock_index];
  int code = 0;
  size_t backlog = connection.out.size() - connection.out_start;
  // Over MAX_SEND_BACKLOG, a flush is tried first; if there is still no room, the whole message is
  // dropped, so no partial message is ever queued.
  if (backlog + static_cast<size_t>(bytes) > static_cast<size_t>(MAX_SEND_BACKLOG)) {
    if (flush(connection, &code) == -1) {
      log_manager.writeLog("NetworkManager::send(): Error! send() returned:");
      logSocketError(code);
      return -1;
    }
    backlog = connection.out.size() - connection.out_start;
    if (backlog + static_cast<size_t>(bytes) > static_cast<size_t>(MAX_SEND_BACKLOG)) {
      log_manager.writeLog("NetworkManager::send(): Error! Sock index %d has %d bytes unsent. Message dropped.",
                           sock_index, static_cast<int>(backlog));
      return -1;
    }
  }
  try {
    // Sent bytes are erased once they outweigh the unsent ones: for example, out size 1000 and
    // out_start 600 leave a backlog of 400, so the first 600 bytes go.
    if (connection.out_start > 0 && connection.out_start >= backlog) {
      connection.out.erase(connection.out.begin(), connection.out.begin() + static_cast<long>(connection.out_start));
      connection.out_start = 0;
    }
    const char* bytes_in = static_cast<const char*>(buffer);
    connection.out.insert(connection.out.end(), bytes_in, bytes_in + bytes);
  } catch (const std::bad_alloc&) {
    log_manager.writeLog("NetworkManager::send(): Error! Out of memory.");
    return -1;
  }
  // Sent at once as far as the socket allows; the rest goes out through later sends or
  // genDataEvents.
  if (flush(connection, &code) == -1) {
    log_manager.writeLog("NetworkManager::send(): Error! send() returned:");
    logSocketError(code);
    return -1;
  }
  return bytes;
}

// Copies up to bytes of the held input into buffer and returns the count; with peek the bytes stay
// held for the next receive.
int NetworkManager::receive(int sock_index, void* buffer, int bytes, bool peek) {
  LogManager& log_manager = LogManager::getInstance();
  if (!validIndex(sock_index)) {
    log_manager.writeLog("NetworkManager::receive(): Error! Sock index %d not connected.", sock_index);
    return -1;
  }
  if (buffer == nullptr || bytes < 0) {
    log_manager.writeLog("NetworkManager::receive(): Error! Bad byte count (%d).", bytes);
    return -1;
  }
  Connection& connection = connections[sock_index];
  int code = 0;
  // Read ahead no further than one message's worth, so that a peer that
  // keeps writing cannot hold the loop here.
  size_t wanted = static_cast<size_t>(std::min(bytes, MAX_MESSAGE_SIZE));
  if (fill(connection, wanted, &code) == -1) {
    log_manager.writeLog("NetworkManager::receive(): Error! recv() returned:");
    logSocketError(code);
    // A read error still hands over any bytes held before it; -1 is returned only when none are
    // held.
    if (connection.in_end == connection.in_start) return -1;
  }
  size_t held = connection.in_end - connection.in_start;
  size_t taken = std::min(held, static_cast<size_t>(bytes));
  if (taken > 0) std::memcpy(buffer, connection.in.data() + connection.in_start, taken);
  // Only advancing in_start consumes the message; fill reclaims the space later.
  if (!peek) connection.in_start += taken;
  return static_cast<int>(taken);
}

// Returns -1 when the index is out of range or the system close fails; the entry is removed in
// both of the latter cases.
int NetworkManager::close(int sock_index) {
  LogManager& log_manager = LogManager::getInstance();
  if (sock_index < 0 || sock_index >= getNumConnections()) {
    log_manager.writeLog("NetworkManager::close(): sock_index (%d) out of range.", sock_index);
    return -1;
  }
  Connection& connection = connections[sock_index];
  // Already being closed: a handler of its close event asked again.
  if (connection.sock == -1) return 0;
  int result = 0;
  if (platform::socketClose(connection.sock) == -1) {
    int code = platform::socketError();
    log_manager.writeLog("NetworkManager::close(): Error! close() returned:");
    logSocketError(code);
    result = -1;
  }
  // Marked before the event, so validIndex rejects the index in handlers and a nested close
  // returns 0.
  connection.sock = -1;
  unsigned long id = connection.id;
  EventNetwork event(NETWORK_CLOSE);
  event.setSocketIndex(sock_index);
  event.setBytes(0);
  onEvent(&event);
  // Handlers may have opened or closed other connections meanwhile, so the
  // closed one is found again by its id rather than its index.
  for (size_t i = 0; i < connections.size(); i++) {
    if (connections[i].id == id) {
      connections.erase(connections.begin() + static_cast<long>(i));
      break;
    }
  }
  return result;
}

}  // namespace zp

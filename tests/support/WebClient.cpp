/*
 * A WebSocket client for tests over IPv4 TCP. connectRaw closes any earlier connection, connects,
 * makes the socket non-blocking, resets the parse state and sends a request; openSocket sends an
 * upgrade handshake through it. send and sendAll write frames built and masked by frameOf. pump
 * drains the socket into rest, parses the HTTP response head once, and only after a 101 status
 * cuts whole frames off rest into messages. Nothing reads on its own, so a test must call pump
 * again and again to see replies.
 */
#include "WebClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

namespace zp_test {

WebClient::~WebClient() { close(); }

void WebClient::close() {
  // fd becomes -1 so a second close, or the destructor, does nothing.
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool WebClient::connectRaw(int port, const std::string& request, const std::string& host_address) {
  close();
  fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  // host_address must be a dotted IPv4 literal; a host name fails here.
  if (::inet_pton(AF_INET, host_address.c_str(), &address.sin_addr) != 1) {
    close();
    return false;
  }
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close();
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  closed = false;
  head_done = false;
  status_code = 0;
  rest.clear();
  // bytes_received is not reset, so it counts across connections.
  messages.clear();
  size_t sent = 0;
  // The loop retries on EAGAIN until the whole request is out; another error returns false with
  // the socket still open.
  while (sent < request.size()) {
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN) return false;
    if (n > 0) sent += static_cast<size_t>(n);
  }
  return true;
}

bool WebClient::openSocket(int port, const std::string& path, const std::string& origin, const std::string& host) {
  const std::string own = "127.0.0.1:" + std::to_string(port);
  return connectRaw(port, "GET " + path + " HTTP/1.1\r\nHost: " + (host.empty() ? own : host) +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                              "Origin: " +
                              (origin.empty() ? "http://" + own : origin) + "\r\n\r\n");
}

bool WebClient::send(const std::string& payload, int opcode) { return write(frameOf(payload, opcode)); }

bool WebClient::sendAll(const std::vector<std::string>& texts) {
  std::string bytes;
  // All text frames, opcode 1, go out in a single write.
  for (const std::string& text : texts) bytes += frameOf(text, 1);
  return write(bytes);
}

std::string WebClient::frameOf(const std::string& payload, int opcode) {
  std::string frame;
  // 0x80 sets FIN, so each frame is a whole message of that opcode.
  frame += static_cast<char>(0x80 | opcode);
  const uint64_t n = payload.size();
  // Every length byte carries the mask bit; 300 bytes give 0xfe, then 0x01 0x2c in big-endian
  // order.
  if (n < 126) {
    frame += static_cast<char>(0x80 | n);
  } else if (n < 65536) {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(n >> 8);
    frame += static_cast<char>(n & 0xff);
  } else {
    frame += static_cast<char>(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((n >> shift) & 0xff);
  }
  // A static generator with a fixed seed: each frame gets new mask bytes, shared across all
  // clients, while the sequence repeats from run to run.
  static std::mt19937 random(7);
  char mask[4];
  for (char& m : mask) m = static_cast<char>(random());
  frame.append(mask, 4);
  const size_t start = frame.size();
  frame += payload;
  // Payload byte i is XORed with mask byte i mod 4.
  for (size_t i = start; i < frame.size(); i++) frame[i] = static_cast<char>(frame[i] ^ mask[(i - start) % 4]);
  return frame;
}

bool WebClient::write(const std::string& frame) {
  if (fd < 0) return false;
  size_t sent = 0;
  while (sent < frame.size()) {
    const ssize_t written = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (written < 0 && errno != EAGAIN) return false;
    // Any failed send returns false, EAGAIN included.
    if (written < 0) return false;  // the server stopped reading: the caller decides
    sent += static_cast<size_t>(written);
  }
  return true;
}

void WebClient::pump() {
  if (fd < 0) return;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    // End of file or any error but EAGAIN marks the connection closed; EAGAIN means everything
    // sent so far has been read.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
      closed = true;
      break;
    }
    if (n < 0) break;
    bytes_received += static_cast<uint64_t>(n);
    rest.append(chunk, static_cast<size_t>(n));
  }
  if (!head_done) {
    const size_t end = rest.find("\r\n\r\n");
    if (end == std::string::npos) return;
    // Nothing is parsed until the whole head has come; "HTTP/1.1 101 Switching Protocols" gives
    // 101, another start line leaves 0, and the other head lines are dropped.
    if (rest.compare(0, 9, "HTTP/1.1 ") == 0) status_code = std::atoi(rest.c_str() + 9);
    rest.erase(0, end + 4);
    head_done = true;
  }
  // With any other status, what follows the head stays in rest unparsed.
  if (status_code != 101) return;
  for (;;) {
    if (rest.size() < 2) return;
    // FIN and the mask bit are not looked at, so each frame, a fragment too, becomes a Message of
    // its own.
    const int opcode = rest[0] & 0x0f;
    uint64_t length = static_cast<unsigned char>(rest[1]) & 0x7f;
    size_t offset = 2;
    if (length == 126) {
      if (rest.size() < 4) return;
      length = (static_cast<uint64_t>(static_cast<unsigned char>(rest[2])) << 8) | static_cast<unsigned char>(rest[3]);
      offset = 4;
    } else if (length == 127) {
      if (rest.size() < 10) return;
      length = 0;
      for (int i = 2; i < 10; i++) length = (length << 8) | static_cast<unsigned char>(rest[static_cast<size_t>(i)]);
      offset = 10;
    }
    // A frame not yet complete waits in rest for a later pump.
    if (rest.size() < offset + length) return;
    messages.push_back(Message{opcode, rest.substr(offset, static_cast<size_t>(length))});
    rest.erase(0, offset + static_cast<size_t>(length));
    // As a browser does: a close from the server ends the sending side.
    if (opcode == 8) ::shutdown(fd, SHUT_WR);
  }
}

}  // namespace zp_test

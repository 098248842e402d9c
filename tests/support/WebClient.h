// A page's side of the web display's socket, for tests and benchmarks: a
// plain TCP connection on 127.0.0.1 that opens a WebSocket (or sends any
// request), sends masked text or binary messages, and reads what the server
// sent without waiting, so that one thread can poll the server and the
// client in turns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zp_test {

class WebClient {
 public:
  struct Message {
    int opcode;  // 1 text, 2 binary, 8 close
    std::string payload;
  };

  WebClient() = default;
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // Connects to the address (IPv4) and sends request as it is; false when
  // no connection.
  bool connectRaw(int port, const std::string& request, const std::string& address = "127.0.0.1");
  // Connects and asks for a WebSocket at path, with the Origin and Host given
  // (empty: the server's own, "http://127.0.0.1:<port>" and "127.0.0.1:<port>").
  bool openSocket(int port, const std::string& path = "/socket", const std::string& origin = "",
                  const std::string& host = "");
  // Sends a masked message (opcode 1 text, 2 binary).
  bool send(const std::string& payload, int opcode = 1);
  // Sends text messages in one write.
  bool sendAll(const std::vector<std::string>& texts);
  // Reads what has arrived, without waiting: the answer's head first, then
  // WebSocket messages into messages. Notes when the server closed.
  void pump();
  // Whether the reading side is at its end (the server closed).
  bool isClosed() const { return closed; }
  // The answer's status code (101 for an open socket; 0 until it arrived).
  int status() const { return status_code; }
  // The answer's body, for plain requests, once the server closed.
  const std::string& body() const { return rest; }
  // Stops reading: the kernel's buffers fill and the server's writes stall.
  void close();

  std::vector<Message> messages;
  uint64_t bytes_received = 0;

 private:
  int fd = -1;
  static std::string frameOf(const std::string& payload, int opcode);
  bool write(const std::string& bytes);
  bool closed = false;
  bool head_done = false;
  int status_code = 0;
  std::string rest;
};

}  // namespace zp_test

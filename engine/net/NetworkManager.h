// Lets game objects talk over TCP: a listening socket whose connections are
// accepted up to a limit, client connections, and length-prefixed messages
// announced as "zp-network" events. A singleton polled once per loop pass.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <zephel/core/Manager.h>

namespace zp {

inline constexpr const char* DEFAULT_PORT = "9876";
// Longest message a peer may announce, its 4-byte length prefix included. A
// prefix above it cannot frame a message, so the connection is dropped.
inline constexpr int MAX_MESSAGE_SIZE = 1024 * 1024;
// Outgoing bytes held for one connection while its peer is slow to read;
// beyond this, send refuses new messages.
inline constexpr int MAX_SEND_BACKLOG = 4 * MAX_MESSAGE_SIZE;

class NetworkManager : public Manager {
 public:
  static NetworkManager& getInstance();
  ~NetworkManager() override;

  int startUp() override;
  // Closes every connection (each with its close event); the listening socket stays.
  void shutDown() override;
  bool isValid(std::string event_name) const override;

  // Binds the port on the host (every interface when host is empty), listens
  // and stops blocking. 0, or -1 on failure (and when already a server).
  int setServer(std::string port = DEFAULT_PORT, std::string host = "");
  bool isServer() const;
  // The port the listening socket is bound to (useful after asking for "0"), or -1.
  int getServerPort() const;

  // Most connections held at once; values below 1 are refused with -1.
  int setMaxSockets(int new_max_sockets);
  int getMaxSockets() const;
  int getNumConnections() const;

  // Takes one waiting connection: its socket index, -1 when none was taken, -2 on error.
  int accept();
  // Starts a connection to a server without waiting for it; its socket index, or -1.
  int connect(std::string host, std::string port = DEFAULT_PORT);

  // Bytes waiting on the connection, or -1 on error.
  int isData(int sock_index);
  // Delivers one event for a complete message waiting on the connection:
  // 1 if it did, 0 if not, -1 on error (a connection that cannot go on is closed).
  int genDataEvents(int sock_index);

  // Queues one whole message (its length prefix first and counting itself)
  // and writes as much as the socket takes now. bytes, or -1.
  int send(int sock_index, const void* buffer, int bytes);
  // Takes up to bytes waiting bytes off the connection (peek leaves them);
  // at most about one largest message is read ahead for one call.
  // The count taken, 0 when nothing is waiting, -1 on error.
  int receive(int sock_index, void* buffer, int bytes, bool peek = false);
  // Closes the connection, delivers its close event and moves later ones down.
  int close(int sock_index);

 private:
  NetworkManager();

  // One connected socket with the bytes read off it but not yet taken
  // (in[in_start, in_end)), and the bytes sent to it that the socket has not
  // taken yet (out from out_start).
  struct Connection {
    unsigned long id = 0;
    int sock = -1;
    std::vector<char> in;
    size_t in_start = 0;
    size_t in_end = 0;
    std::vector<char> out;
    size_t out_start = 0;
    bool peer_closed = false;
  };

  bool validIndex(int sock_index) const;
  // Reads what the socket has until at least wanted bytes are held or it has
  // no more now; 0, or -1 with the failed read's error code (the caller logs).
  int fill(Connection& connection, size_t wanted, int* error_code);
  // Writes held outgoing bytes until the socket takes no more; 0, or -1 with
  // the failed write's error code (the caller logs; the bytes are dropped).
  int flush(Connection& connection, int* error_code);
  void logSocketError(int code);

  int sock;
  std::vector<Connection> connections;
  int max_sockets;
  unsigned long next_id;
};

}  // namespace zp

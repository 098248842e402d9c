/// \class zp::NetworkManager
/// Lets game objects talk over TCP: a listening socket whose connections are
/// accepted up to a limit, client connections, and length-prefixed messages
/// announced as "zp-network" events. A singleton polled once per loop pass.
///
/// The game manager starts it and polls it only when the configuration says
/// "networking:true,". Every message starts with its length as a 32-bit int in
/// the machine's byte order, the 4 bytes of that prefix included; nothing
/// here blocks.
/// \code
/// zp::NetworkManager& network_manager = zp::NetworkManager::getInstance();
/// network_manager.setServer();                      // or: network_manager.connect("127.0.0.1");
///
/// // Sending, from anywhere: the prefix, then the payload.
/// std::string text = p_hero->serialize("");
/// int32_t size = static_cast<int32_t>(sizeof(size) + text.size());
/// std::vector<char> message(size);
/// std::memcpy(message.data(), &size, sizeof(size));
/// std::memcpy(message.data() + sizeof(size), text.data(), text.size());
/// network_manager.send(0, message.data(), size);
///
/// // Receiving, in an object registered for "zp-network":
/// int Peer::eventHandler(const zp::Event* p_event) {
///   if (p_event->getType() != zp::NETWORK_EVENT) return 0;
///   auto p_network = static_cast<const zp::EventNetwork*>(p_event);
///   if (p_network->getLabel() != zp::NETWORK_DATA) return 1;
///   std::vector<char> message(p_network->getBytes());
///   zp::NetworkManager::getInstance().receive(p_network->getSocketIndex(), message.data(), p_network->getBytes());
///   deserialize(std::string(message.begin() + 4, message.end()));
///   return 1;
/// }
/// \endcode
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <zephel/core/Manager.h>

namespace zp {

/// The port a server listens on and a client connects to unless told otherwise.
inline constexpr const char* DEFAULT_PORT = "9876";
/// Longest message a peer may announce, its 4-byte length prefix included. A
/// prefix above it cannot frame a message, so the connection is dropped.
inline constexpr int MAX_MESSAGE_SIZE = 1024 * 1024;
/// Outgoing bytes held for one connection while its peer is slow to read;
/// beyond this, send refuses new messages.
inline constexpr int MAX_SEND_BACKLOG = 4 * MAX_MESSAGE_SIZE;

class NetworkManager : public Manager {
 public:
  /// The one instance, created at the first call and alive until the program exits.
  static NetworkManager& getInstance();
  /// Closes every socket still open.
  ~NetworkManager() override;

  /// Marks the manager started; always 0.
  int startUp() override;
  /// Closes every connection (each with its close event); the listening socket stays.
  void shutDown() override;
  /// True for "zp-network", "zp-keyboard-network", "zp-mouse-network" and
  /// "zp-custom-network"; any other label is refused with
  /// "NetworkManager::isValid(): Error! NetworkManager does not handle %s.".
  bool isValid(std::string event_name) const override;

  /// Binds the port on the host (every interface when host is empty), listens
  /// and stops blocking. 0, or -1 on failure, with one of the lines
  /// "NetworkManager::setServer(): Error! Already set up as server.",
  /// "NetworkManager::setServer(): Error! getaddrinfo() returned:" or
  /// "NetworkManager::setServer(): Error! %s returned:" (the failed call, such as
  /// "bind()" for a port in use), the last two followed by `"\t%d - %s"`, the
  /// system's error code and text.
  int setServer(std::string port = DEFAULT_PORT, std::string host = "");
  /// Whether a listening socket is set up.
  bool isServer() const;
  /// The port the listening socket is bound to (useful after asking for "0"), or -1.
  int getServerPort() const;

  /// Most connections held at once (1 until set): 0, or -1 for a value below 1,
  /// refused with "NetworkManager::setMaxSockets(): Warning! max_sockets (%d) below 1. Ignored.".
  int setMaxSockets(int new_max_sockets);
  /// Most connections held at once.
  int getMaxSockets() const;
  /// Connections open now, accepted and made alike; socket indexes run from 0
  /// to one less than this.
  int getNumConnections() const;

  /// Takes one waiting connection and delivers its accept event: its socket
  /// index, -1 when none was taken (none waiting, or at the limit, when it is
  /// closed at once), -2 on error: "NetworkManager::accept(): Error! Not setup as server.",
  /// "NetworkManager::accept(): Error! accept() returned:" with the system's
  /// error, or "NetworkManager::accept(): Error! Out of memory.".
  int accept();
  /// Starts a connection to a server without waiting for it; its socket index,
  /// or -1 with one of "NetworkManager::connect(): Warning! At limit (%d). Not connecting.",
  /// "NetworkManager::connect(): Error! getaddrinfo() returned:",
  /// "NetworkManager::connect(): Error! %s returned:" (both followed by the
  /// system's error) or "NetworkManager::connect(): Error! Out of memory.".
  /// A server that does not answer shows when the connection is next read:
  /// it is closed then, with its close event.
  int connect(std::string host, std::string port = DEFAULT_PORT);

  /// Bytes waiting on the connection, or -1 on error:
  /// "NetworkManager::isData(): Error! Sock index %d not connected." or
  /// "NetworkManager::isData(): Error! ioctl()/ioctlsocket() returned:" with the system's error.
  int isData(int sock_index);
  /// Delivers one event for a complete message waiting on the connection:
  /// 1 if it did, 0 if not, -1 on error (a connection that cannot go on is closed).
  /// The game loop calls it for every connection each pass. A message nobody
  /// takes is announced again at the next call. Errors:
  /// - "NetworkManager::genDataEvents(): Error! recv() returned:" with the system's error;
  /// - "NetworkManager::genDataEvents(): Error! Bad message length (%d) on sock index %d. Closing."
  ///   for a prefix below 4 or above MAX_MESSAGE_SIZE;
  /// - "NetworkManager::genDataEvents(): Error! Sock index %d closed by peer with %d bytes of an incomplete message."
  ///
  /// A peer that closed between messages is closed here with the level-1 line
  /// "NetworkManager::genDataEvents(): Sock index %d closed by peer.".
  int genDataEvents(int sock_index);

  /// Queues one whole message (its length prefix first and counting itself)
  /// and writes as much as the socket takes now. bytes, or -1 with one of:
  /// "NetworkManager::send(): Error! Sock index %d not connected.",
  /// "NetworkManager::send(): Error! Bad message size (%d).",
  /// "NetworkManager::send(): Error! Length prefix (%d) is not the message size (%d).",
  /// "NetworkManager::send(): Error! Sock index %d has %d bytes unsent. Message dropped.",
  /// "NetworkManager::send(): Error! Out of memory." or
  /// "NetworkManager::send(): Error! send() returned:" with the system's error.
  int send(int sock_index, const void* buffer, int bytes);
  /// Takes up to bytes waiting bytes off the connection (peek leaves them);
  /// at most about one largest message is read ahead for one call.
  /// The count taken, 0 when nothing is waiting, -1 on error:
  /// "NetworkManager::receive(): Error! Sock index %d not connected.",
  /// "NetworkManager::receive(): Error! Bad byte count (%d)." or
  /// "NetworkManager::receive(): Error! recv() returned:" with the system's
  /// error (bytes already read are still handed out).
  int receive(int sock_index, void* buffer, int bytes, bool peek = false);
  /// Closes the connection, delivers its close event and moves later ones down.
  /// 0; -1 for an index out of range ("NetworkManager::close(): sock_index (%d) out of range.")
  /// or when the system refuses ("NetworkManager::close(): Error! close() returned:"),
  /// the connection being gone all the same.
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
  // Keeps the socket as the next connection: its socket index, or -1 after
  // the line out_of_memory, with the socket closed.
  int addConnection(int new_sock, const char* out_of_memory);
  // Reads what the socket has until at least wanted bytes are held or it has
  // no more now; 0, or -1 with the failed read's error code (the caller logs).
  int fill(Connection& connection, size_t wanted, int* error_code);
  // Writes held outgoing bytes until the socket takes no more; 0, or -1 with
  // the failed write's error code (the caller logs; the bytes are dropped).
  int flush(Connection& connection, int* error_code);

  int sock;
  std::vector<Connection> connections;
  int max_sockets;
  unsigned long next_id;
};

}  // namespace zp

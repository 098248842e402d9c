// The game's own small web server: the page, the files it asks for (the
// font, the sounds) and one WebSocket per page, on one port. The web display
// sends frames through it and the web input reads what pages sent. It never
// waits: poll() does what is ready, within a budget, from the game loop's
// pass. The first page plays; later ones watch until the player's leaves.
// Internal to the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zp {

class WebServer {
 public:
  struct Options {
    /// The address to listen on.
    std::string bind = "127.0.0.1";
    /// The port; 0 takes a free one (see getPort()).
    int port = 8080;
    /// Asked of every request (?token=...) when not empty.
    std::string token;
    /// Connections open at once (page loads and sockets); more are refused.
    int max_connections = 64;
    /// Bytes a page may send in one message.
    size_t max_message = 256;
  };
  /// A text message a page sent, and whether that page was the player.
  struct Message {
    unsigned page;
    bool player;
    std::string text;
  };

  WebServer();
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  /// Listens; 0, or -1 with a log line (and nothing open) when it cannot.
  int start(const Options& options);
  /// Closes every connection and stops listening.
  void stop();
  bool isRunning() const;
  /// The port listened on (the one asked for, or the one taken for 0).
  int getPort() const;

  /// Serves body at path (e.g. "/zephel.js") with the content type given.
  void addPage(const std::string& path, const std::string& type, std::string body);
  /// Serves the file (read at each request) at path.
  void addFileAt(const std::string& path, const std::string& file);
  /// Serves the file under "/sound/<n>", the same n for the same file.
  /// @return the path it is served at.
  std::string addSound(const std::string& file);

  /// Does what is ready (accepts, reads, writes, closes) without waiting, at
  /// most a few milliseconds' worth. A page is read at most 64 messages
  /// between two takeMessages(): the rest wait.
  void poll();

  /// What pages sent since the last call; the caller takes them, and each
  /// page may be read again.
  std::vector<Message> takeMessages();
  /// Whether takeMessages() was called since the last call of this.
  bool wasTaken();
  /// The pages connected, oldest first.
  std::vector<unsigned> getPages() const;
  /// The page that plays; 0 for none.
  unsigned getPlayer() const;
  /// Whether the page is open with nothing being written to it or waiting.
  bool isIdle(unsigned page) const;
  /// Queues a message to the page. Small messages queue up to a bound, past
  /// which they are dropped (a page that does not read hears less, and its
  /// memory stays bounded).
  void send(unsigned page, std::string data, bool binary);
  /// Closes the page's connection, writing "Page <n> closed: <reason>." to
  /// the log.
  void close(unsigned page, const std::string& reason);
  /// Bytes written to pages so far (WebSocket payloads).
  uint64_t getBytesSent() const;

  /// Text a page sent, made safe for a log line: printable ASCII only (a '?'
  /// for anything else), cut after most characters with "...".
  static std::string printable(const std::string& text, size_t most = 40);

  /// Called when a page has connected (player or not) and when a page
  /// becomes the player because the player's left.
  std::function<void(unsigned page, bool player)> on_role;

  class Impl;

 private:
  std::unique_ptr<Impl> p_impl;
};

}  // namespace zp

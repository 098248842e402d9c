/*
 * Serves one port with Boost.Beast on a single io_context whose handlers run only when poll() or
 * stop() drives it. The acceptor gives each connection to an HttpSession, which reads one bodiless
 * request and either answers it from the registered pages and files or hands its socket to a
 * WebSession for a page's WebSocket. Open pages live in Impl::sessions under increasing page
 * numbers. Text from pages collects in Impl::inbox until takeMessages() swaps it out and lets each
 * page read again. Handlers hold shared_ptrs to their sessions, so a session lives until its last
 * queued handler has run.
 */
#include "net/WebServer.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <zephel/core/LogManager.h>

namespace zp {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// A page load must arrive whole within this; a socket's write must finish.
constexpr std::chrono::seconds REQUEST_TIME(10);
constexpr std::chrono::seconds WRITE_TIME(30);
// Messages read from one page in one pass; the rest wait for the next pass.
constexpr int READS_PER_PASS = 64;
// Small messages waiting for one page; past this they are dropped.
constexpr size_t OUTBOX_BYTES = 64 * 1024;
// Messages kept for the input between two passes.
constexpr size_t INBOX_MESSAGES = 4096;
// The largest file served.
constexpr std::streamoff FILE_BYTES = 64 * 1024 * 1024;
// poll()'s budget.
constexpr int HANDLERS_PER_POLL = 2000;
constexpr std::chrono::microseconds POLL_TIME(3000);

// Compares without stopping at the first difference, so that the time taken
// tells nothing about the token.
bool sameSecret(const std::string& a, const std::string& b) {
  // Differing lengths return at once, so only the token's length can show in the timing; equal
  // lengths are XOR-ed and OR-ed over every byte.
  if (a.size() != b.size()) return false;
  unsigned char differ = 0;
  for (size_t i = 0; i < a.size(); i++) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

// The value of key in a target's query ("/x?a=1&token=2"), or "" without it.
std::string queryValue(const std::string& target, const std::string& key) {
  // Only the text after the first '?' is split on '&', and the first pair starting with key and
  // '=' wins. No percent-decoding is done, and "token=" gives the same "" as no token. For
  // "/x?a=1&token=2" and key "token", the pair "token=2" yields "2".
  const size_t question = target.find('?');
  if (question == std::string::npos) return "";
  std::istringstream query(target.substr(question + 1));
  std::string pair;
  while (std::getline(query, pair, '&')) {
    // compare() clamps the length to the pair's size, so a shorter pair such as "tok" just differs
    // instead of throwing.
    if (pair.compare(0, key.size() + 1, key + "=") == 0) return pair.substr(key.size() + 1);
  }
  return "";
}

// Matches the text after the last '.' exactly and case-sensitively, so "A.WAV" or a name without a
// dot falls back to application/octet-stream.
std::string contentType(const std::string& file) {
  const size_t dot = file.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : file.substr(dot + 1);
  if (ext == "ttf") return "font/ttf";
  if (ext == "otf") return "font/otf";
  if (ext == "wav") return "audio/wav";
  if (ext == "ogg") return "audio/ogg";
  if (ext == "flac") return "audio/flac";
  return "application/octet-stream";
}

// Opening at the end lets tellg() give the size, so a file over FILE_BYTES, or one whose size
// cannot be told, is refused before anything is allocated. body holds the whole file only when
// true is returned.
bool readFile(const std::string& file, std::string& body) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0 || size > FILE_BYTES) return false;
  body.resize(static_cast<size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(&body[0], size));
}

// The format takes up to two %s arguments, passed as C strings; unused ones are empty, so a format
// with one %s ignores b.
void logLine(const char* format, const std::string& a = "", const std::string& b = "") {
  LogManager::getInstance().writeLog(format, a.c_str(), b.c_str());
}

}  // namespace

class WebSession;
class HttpSession;

class WebServer::Impl {
 public:
  // What handlers still queued at the end touch is declared before the
  // context, so that it outlives them.
  WebServer& owner;
  Options options;
  bool running = false;
  int port = 0;
  std::map<std::string, std::pair<std::string, std::string>> pages;  // path: type, body
  std::map<std::string, std::string> files;                          // path: file
  std::map<std::string, std::string> sounds;                         // file: path
  std::vector<Message> inbox;
  // Page numbers start at 1 and are not reused until start() resets this, so 0 can mean "no page".
  unsigned next_page = 1;
  unsigned player = 0;
  int http_connections = 0;
  int pending_sockets = 0;  // WebSockets being opened
  uint64_t bytes_sent = 0;
  // Set by takeMessages() and cleared by wasTaken().
  bool taken = false;
  // A concurrency hint of 1: handlers run only inside poll() and stop(), on the caller's thread,
  // so Impl and the sessions are touched without locks.
  asio::io_context context{1};
  tcp::acceptor acceptor{context};
  // Ordered by page number, so begin() is the oldest open page. HttpSessions are held only by
  // their own handlers.
  std::map<unsigned, std::shared_ptr<WebSession>> sessions;  // open pages

  explicit Impl(WebServer& server) : owner(server) {}

  // Counts page loads (through HttpSession's constructor and destructor), WebSockets mid-handshake
  // and open pages; accept() compares this with max_connections.
  int connectionCount() const { return http_connections + pending_sockets + static_cast<int>(sessions.size()); }
  void accept();
  void answer(std::shared_ptr<HttpSession> session, http::request<http::empty_body> request);
  void opened(std::shared_ptr<WebSession> session);
  void closed(unsigned page, const std::string& why);
  void countLine(const std::string& what);
  bool hostAllowed(const std::string& host) const;
};

// One page's WebSocket.
class WebSession : public std::enable_shared_from_this<WebSession> {
 public:
  WebSession(WebServer::Impl& server, tcp::socket socket) : server(server), socket_stream(std::move(socket)) {}

  WebServer::Impl& server;
  websocket::stream<beast::tcp_stream> socket_stream;
  // Holds one whole message; onRead() empties it before the next read.
  beast::flat_buffer buffer;
  unsigned page = 0;
  std::string address;
  struct Outgoing {
    std::string data;
    bool binary;
  };
  std::deque<Outgoing> outbox;
  size_t outbox_bytes = 0;
  // At most one read and one write are outstanding at a time, as a WebSocket stream requires;
  // writing and reading enforce this.
  bool writing = false;
  Clock::time_point write_started;
  bool reading = false;
  // Reset by takeMessages(). Together with READS_PER_PASS, it caps how many messages one page adds
  // to the inbox between two takes.
  int reads_this_pass = 0;
  // Set by drop(); every handler checks it first and then does nothing more.
  bool done = false;

  void accept(http::request<http::empty_body> request) {
    // A page that does not answer a close is let go after a few seconds.
    websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    // Beast applies the handshake limit to the closing handshake too, which is what lets a silent
    // page go after five seconds.
    timeouts.handshake_timeout = std::chrono::seconds(5);
    socket_stream.set_option(timeouts);
    // A longer message fails the read with message_too_big, which reasonOf() reports.
    // auto_fragment(false) sends each outgoing message as one frame.
    socket_stream.read_message_max(server.options.max_message);
    socket_stream.auto_fragment(false);
    auto self = shared_from_this();
    socket_stream.async_accept(request, [self](beast::error_code ec) {
      // The socket stops being pending whether or not the handshake worked. On failure, releasing
      // self at the end of this handler closes the socket.
      self->server.pending_sockets--;
      // If stop() ran meanwhile, the page is not registered, so sessions stays empty after stop().
      if (ec || !self->server.running) return;
      self->server.opened(self);
      self->read();
    });
  }

  // Does nothing while a read is outstanding or once the quota is used up. takeMessages() resets
  // the quota and calls this again, so a held-back page resumes on the next take.
  void read() {
    if (done || reading) return;
    if (reads_this_pass >= READS_PER_PASS) return;  // the next pass goes on
    reading = true;
    auto self = shared_from_this();
    // self in the handler keeps the session alive while the read is pending, even after closed()
    // has erased it from sessions.
    socket_stream.async_read(buffer, [self](beast::error_code ec, size_t) { self->onRead(ec); });
  }

  void onRead(beast::error_code ec) {
    reading = false;
    if (done) return;
    if (ec) {
      // Any read error, whether a timeout, the page's close frame or a lost socket, ends the page
      // through closed(), which also promotes a new player if needed.
      server.closed(page, reasonOf(ec));
      return;
    }
    // A binary message from a page ends its connection.
    if (!socket_stream.got_text()) {
      server.closed(page, "binary message");
      return;
    }
    std::string text = beast::buffers_to_string(buffer.data());
    buffer.consume(buffer.size());
    // When the inbox is full, the message is read and discarded. The player flag is set now, so a
    // message keeps the role its page had when it arrived.
    if (server.inbox.size() < INBOX_MESSAGES)
      server.inbox.push_back(WebServer::Message{page, page == server.player, std::move(text)});
    // Dropped messages count toward the quota too; the next read is asked for at once.
    reads_this_pass++;
    read();
  }

  void send(std::string data, bool binary) {
    if (done) return;
    // The bound applies only while something is queued, so an empty outbox always takes one
    // message, however large. With 60 KB queued, a 10 KB message gives 70 KB > 64 KB and is
    // dropped.
    if (outbox_bytes + data.size() > OUTBOX_BYTES && !outbox.empty()) return;
    outbox_bytes += data.size();
    outbox.push_back(Outgoing{std::move(data), binary});
    write();
  }

  void write() {
    // Writes only the front message and leaves it queued until the write completes, so the string
    // given to async_write stays alive; the completion pops it and starts the next one.
    if (done || writing || outbox.empty()) return;
    writing = true;
    write_started = Clock::now();
    // The frame type is set before each write, since the stream uses its current setting for the
    // whole message.
    socket_stream.binary(outbox.front().binary);
    auto self = shared_from_this();
    socket_stream.async_write(asio::buffer(outbox.front().data), [self](beast::error_code ec, size_t sent) {
      self->writing = false;
      if (self->done) return;
      if (ec) {
        self->server.closed(self->page, self->reasonOf(ec));
        return;
      }
      // sent is the payload size, so bytes_sent counts no frame headers.
      self->server.bytes_sent += sent;
      // Subtracts what send() added, keeping outbox_bytes equal to the sizes still queued.
      self->outbox_bytes -= self->outbox.front().data.size();
      self->outbox.pop_front();
      self->write();
    });
  }

  // Why the connection ended, for the log line.
  std::string reasonOf(beast::error_code ec) const {
    // Maps the usual endings to short phrases for the log; anything else falls back to the error's
    // own message.
    if (ec == websocket::error::message_too_big || ec == http::error::buffer_overflow)
      return "message over " + std::to_string(server.options.max_message) + " bytes";
    if (ec == websocket::error::bad_frame_payload) return "text that is not UTF-8";
    if (ec == websocket::error::closed || ec == asio::error::eof || ec == asio::error::connection_reset ||
        ec == asio::error::not_connected || ec == asio::error::broken_pipe || ec == asio::error::connection_aborted)
      return "the page left";
    return ec.message();
  }

  // Ends the connection at once: no closing handshake with a page that
  // misbehaves or is gone.
  void drop() {
    done = true;
    beast::error_code ignored;
    // Closing the TCP socket under the stream makes a pending read or write finish with an error,
    // and their handlers see done and return without calling closed() again.
    beast::get_lowest_layer(socket_stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(socket_stream).socket().close(ignored);
    outbox.clear();
    outbox_bytes = 0;
  }
};

// One HTTP connection: a single request and its answer, or the opening of a
// WebSocket.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  // http_connections follows this object's lifetime, which the handlers' shared_ptrs decide. The
  // address is taken now for log lines, and is "?" when the peer is already gone.
  HttpSession(WebServer::Impl& server, tcp::socket socket) : server(server), stream(std::move(socket)) {
    server.http_connections++;
    beast::error_code ec;
    const tcp::endpoint remote = stream.socket().remote_endpoint(ec);
    address = ec ? "?" : remote.address().to_string();
  }
  ~HttpSession() { server.http_connections--; }

  WebServer::Impl& server;
  beast::tcp_stream stream;
  // The 16 KB maximum bounds what the header read may buffer.
  beast::flat_buffer buffer{16 * 1024};
  http::request_parser<http::empty_body> parser;
  std::shared_ptr<http::response<http::string_body>> response;
  std::string address;

  void read() {
    parser.header_limit(8 * 1024);
    // Headers over 8 KB fail the read, and a body limit of 0 fails any request with a body, so
    // only bodiless requests reach answer().
    parser.body_limit(0);
    // The request must arrive whole within REQUEST_TIME, or the read fails with a timeout that is
    // logged as a bad request.
    stream.expires_after(REQUEST_TIME);
    auto self = shared_from_this();
    http::async_read(stream, buffer, parser, [self](beast::error_code ec, size_t) {
      // A peer that closes before sending anything, a cancelled read or a stopped server ends here
      // without a log line; the session is freed when self goes.
      if (ec == http::error::end_of_stream || ec == asio::error::operation_aborted || !self->server.running) return;
      if (ec) {
        logLine("WebServer::poll(): Bad request from %s: %s. Closed.", self->address, ec.message());
        self->close();
        return;
      }
      self->server.answer(self, self->parser.release());
    });
  }

  void reply(http::status status, const std::string& type, std::string body, bool head = false) {
    // The response is kept in the session because async_write needs it alive until the write
    // completes. keep_alive(false) gives one request per connection, and the completion closes the
    // socket whatever the error.
    response = std::make_shared<http::response<http::string_body>>(status, 11);
    response->set(http::field::server, "Zephel");
    response->set(http::field::content_type, type);
    response->set(http::field::cache_control, "no-store");
    response->keep_alive(false);
    response->body() = std::move(body);
    response->prepare_payload();
    // prepare_payload() sets Content-Length from the full body before HEAD clears it, so HEAD
    // reports the size a GET would receive.
    if (head) response->body().clear();
    stream.expires_after(WRITE_TIME);
    auto self = shared_from_this();
    http::async_write(stream, *response, [self](beast::error_code, size_t) { self->close(); });
  }

  void close() {
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream.socket().close(ignored);
  }
};

void WebServer::Impl::accept() {
  // Re-arms itself after every completion, whether accepted, refused or failed, until running is
  // false.
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (!running) return;
    if (!ec) {
      // Over the limit, the socket is closed without any HTTP answer.
      if (connectionCount() >= options.max_connections) {
        beast::error_code ignored;
        const tcp::endpoint remote = socket.remote_endpoint(ignored);
        LogManager::getInstance().writeLog("WebServer::poll(): Connection from %s refused: %d connections open.",
                                           ignored ? "?" : remote.address().to_string().c_str(), connectionCount());
        socket.close(ignored);
      } else {
        // The new session is kept alive only by the shared_ptr its read handler holds.
        std::make_shared<HttpSession>(*this, std::move(socket))->read();
      }
    }
    accept();
  });
}

bool WebServer::Impl::hostAllowed(const std::string& host) const {
  // Listening on the loopback only, a page must have been loaded from it: a
  // name that merely resolves there (another site's) is turned away.
  if (!options.token.empty()) return true;
  const std::string suffix = ":" + std::to_string(port);
  for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) {
    if (host == std::string(name) + suffix) return true;
  }
  return false;
}

// Checks run in order: Host, token, then WebSocket upgrade or GET/HEAD. Each refusal replies and
// returns, so a later check never sees a request that an earlier one turned away.
void WebServer::Impl::answer(std::shared_ptr<HttpSession> session, http::request<http::empty_body> request) {
  const std::string target(request.target());
  // The query is dropped, so "/index.html?token=x" looks up "/index.html"; no decoding or
  // normalising is done, so lookups are exact.
  const std::string path = target.substr(0, target.find('?'));
  const std::string host(request[http::field::host]);
  if (!hostAllowed(host)) {
    logLine("WebServer::poll(): Refused a request for host '%s' from %s (403).", WebServer::printable(host),
            session->address);
    session->reply(http::status::forbidden, "text/plain", "Forbidden\n");
    return;
  }
  if (!options.token.empty() && !sameSecret(queryValue(target, "token"), options.token)) {
    logLine("WebServer::poll(): Refused a request without the token from %s (403).", session->address);
    session->reply(http::status::forbidden, "text/plain", "Forbidden: open the address the game printed.\n");
    return;
  }
  if (websocket::is_upgrade(request)) {
    const std::string origin(request[http::field::origin]);
    if (path != "/socket") {
      session->reply(http::status::not_found, "text/plain", "Not found\n");
      return;
    }
    if (origin != "http://" + host) {
      logLine("WebServer::poll(): Refused a socket from %s: origin '%s' is not the page's (403).", session->address,
          WebServer::printable(origin));
      session->reply(http::status::forbidden, "text/plain", "Forbidden\n");
      return;
    }
    // Raised before the HttpSession gives up its socket; the handshake handler lowers it whatever
    // the outcome. After release_socket() the HttpSession holds no socket and is freed with its
    // read handler.
    pending_sockets++;
    auto web = std::make_shared<WebSession>(*this, session->stream.release_socket());
    web->address = session->address;
    // Clears the HTTP read's deadline so it cannot end the WebSocket, whose own timeouts take
    // over.
    beast::get_lowest_layer(web->socket_stream).expires_never();
    web->accept(std::move(request));
    return;
  }
  const bool head = request.method() == http::verb::head;
  if (request.method() != http::verb::get && !head) {
    session->reply(http::status::method_not_allowed, "text/plain", "Method not allowed\n");
    return;
  }
  // "/" is served as "/index.html", and a page wins over a file registered at the same path.
  const auto page = pages.find(path == "/" ? "/index.html" : path);
  if (page != pages.end()) {
    session->reply(http::status::ok, page->second.first, page->second.second, head);
    return;
  }
  const auto file = files.find(path);
  std::string body;
  // Files are read at each request. An unreadable or oversized file is logged and answered with
  // 404.
  if (file != files.end() && readFile(file->second, body)) {
    session->reply(http::status::ok, contentType(file->second), std::move(body), head);
    return;
  }
  if (file != files.end()) logLine("WebServer::poll(): Error! Cannot read '%s' for a page.", file->second);
  session->reply(http::status::not_found, "text/plain", "Not found\n");
}

void WebServer::Impl::countLine(const std::string& what) {
  const int pages_open = static_cast<int>(sessions.size());
  // The player counts as one when set; every other open page is counted as a spectator.
  const int players = player != 0 ? 1 : 0;
  LogManager::getInstance().writeLog("WebServer::poll(): %s Players: %d, spectators: %d.", what.c_str(), players,
                                     pages_open - players);
}

void WebServer::Impl::opened(std::shared_ptr<WebSession> session) {
  // A number is given only after a successful handshake, and the first page while nobody plays
  // takes the role.
  session->page = next_page++;
  sessions[session->page] = session;
  const bool plays = player == 0;
  if (plays) player = session->page;
  countLine("Page " + std::to_string(session->page) + " connected from " + session->address + (plays ? " and plays." : " and watches."));
  if (owner.on_role) owner.on_role(session->page, plays);
}

void WebServer::Impl::closed(unsigned page, const std::string& why) {
  // Looking the page up first makes a second close of the same page, such as a write error after a
  // read error, do nothing.
  const auto it = sessions.find(page);
  if (it == sessions.end()) return;
  // This copy keeps the session alive across drop() after its map entry is erased.
  std::shared_ptr<WebSession> session = it->second;
  sessions.erase(it);
  session->drop();
  std::string what = "Page " + std::to_string(page) + " closed: " + why + ".";
  unsigned promoted = 0;
  if (page == player) {
    // The new player is the oldest remaining page, the map's first key; with none left, nobody
    // plays until the next page opens.
    player = sessions.empty() ? 0 : sessions.begin()->first;
    promoted = player;
    if (promoted != 0) what += " Page " + std::to_string(promoted) + " plays now.";
  }
  countLine(what);
  // on_role runs last, after the map and player are updated, so a callback calling send() or
  // getPlayer() sees the new state.
  if (promoted != 0 && owner.on_role) owner.on_role(promoted, true);
}

// The length is checked before each character, so with most 40 a 41-character text gives its first
// 40 characters plus "...", and a 40-character one comes back whole. Each byte of a UTF-8
// character becomes its own '?'.
std::string WebServer::printable(const std::string& text, size_t most) {
  std::string out;
  for (char c : text) {
    if (out.size() >= most) return out + "...";
    out += (c >= 32 && c < 127) ? c : '?';
  }
  return out;
}

WebServer::WebServer() : p_impl(new Impl(*this)) {}

WebServer::~WebServer() { stop(); }

int WebServer::start(const Options& options) {
  // Stopping first makes a second start() a restart with the new options. Pages, files and sounds
  // are cleared, so they must be added after start().
  stop();
  Impl& impl = *p_impl;
  impl.options = options;
  impl.pages.clear();
  impl.files.clear();
  impl.sounds.clear();
  impl.next_page = 1;
  beast::error_code ec;
  const asio::ip::address address = asio::ip::make_address(options.bind, ec);
  // make_address() takes only a literal address, so a host name such as "localhost" fails here.
  if (ec || options.port < 0 || options.port > 65535) {
    LogManager::getInstance().writeLog("WebServer::start(): Error! Cannot listen on '%s' port %d: %s.",
                                       WebServer::printable(options.bind).c_str(), options.port,
                                       ec ? ec.message().c_str() : "no such port");
    return -1;
  }
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(options.port));
  impl.acceptor.open(endpoint.protocol(), ec);
  // reuse_address lets a restarted game bind the port again while old connections linger.
  if (!ec) impl.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) impl.acceptor.bind(endpoint, ec);
  if (!ec) impl.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (!ec) impl.acceptor.non_blocking(true, ec);
  if (ec) {
    LogManager::getInstance().writeLog("WebServer::start(): Error! Cannot listen on %s port %d: %s.",
                                       options.bind.c_str(), options.port, ec.message().c_str());
    beast::error_code ignored;
    impl.acceptor.close(ignored);
    return -1;
  }
  // With port 0, this reads the port the system chose.
  impl.port = impl.acceptor.local_endpoint(ec).port();
  impl.running = true;
  // A previous stop() left the context stopped, and a stopped context runs no handlers until it is
  // restarted.
  impl.context.restart();
  impl.accept();
  return 0;
}

void WebServer::stop() {
  Impl& impl = *p_impl;
  if (!impl.running) return;
  // Set false first, so handlers run by the poll below return without re-arming accept or
  // registering pages.
  impl.running = false;
  beast::error_code ignored;
  impl.acceptor.close(ignored);
  for (auto& entry : impl.sessions) entry.second->drop();
  impl.sessions.clear();
  impl.player = 0;
  // Let every handler see the end, so that nothing holds a session.
  impl.context.restart();
  // Runs the cancelled handlers so they release their shared_ptrs; the context is then left
  // stopped until start().
  impl.context.poll();
  impl.context.stop();
  impl.inbox.clear();
}

bool WebServer::isRunning() const { return p_impl->running; }

int WebServer::getPort() const { return p_impl->port; }

void WebServer::addPage(const std::string& path, const std::string& type, std::string body) {
  p_impl->pages[path] = {type, std::move(body)};
}

void WebServer::addFileAt(const std::string& path, const std::string& file) { p_impl->files[path] = file; }

std::string WebServer::addSound(const std::string& file) {
  const auto it = p_impl->sounds.find(file);
  if (it != p_impl->sounds.end()) return it->second;
  // Numbered by the map's size, so the first file gets "/sound/1" and the second "/sound/2", while
  // a repeated file keeps its path; numbering restarts after each start().
  const std::string path = "/sound/" + std::to_string(p_impl->sounds.size() + 1);
  p_impl->sounds[file] = path;
  p_impl->files[path] = file;
  return path;
}

void WebServer::poll() {
  Impl& impl = *p_impl;
  if (!impl.running) return;
  const Clock::time_point start = Clock::now();
  // The context stops when it runs out of work, and a stopped one runs nothing until restarted.
  if (impl.context.stopped()) impl.context.restart();
  // Stops at the first of: no handler ready, HANDLERS_PER_POLL handlers run, or POLL_TIME passed.
  // Time is checked after each handler, so one slow handler can overrun.
  for (int i = 0; i < HANDLERS_PER_POLL; i++) {
    if (impl.context.poll_one() == 0) break;
    if (Clock::now() - start > POLL_TIME) break;
  }
}

std::vector<WebServer::Message> WebServer::takeMessages() {
  Impl& impl = *p_impl;
  std::vector<Message> messages;
  // Swapping hands each message out once and leaves the inbox empty for the next pass.
  messages.swap(impl.inbox);
  impl.taken = true;
  if (!impl.running) return messages;
  // A page held back reads again; a write stuck for long means a page that
  // does not read.
  const Clock::time_point now = Clock::now();
  // Closing waits for a second loop because closed() erases from sessions, which the first loop is
  // iterating.
  std::vector<unsigned> stuck;
  for (auto& entry : impl.sessions) {
    WebSession& session = *entry.second;
    session.reads_this_pass = 0;
    session.read();
    if (session.writing && now - session.write_started > WRITE_TIME) stuck.push_back(entry.first);
  }
  for (unsigned page : stuck) impl.closed(page, "it has read nothing for 30 seconds");
  return messages;
}

bool WebServer::wasTaken() {
  // Reads and clears the flag, so two calls with no takeMessages() between them return true, then
  // false.
  const bool was = p_impl->taken;
  p_impl->taken = false;
  return was;
}

std::vector<unsigned> WebServer::getPages() const {
  std::vector<unsigned> pages;
  for (const auto& entry : p_impl->sessions) pages.push_back(entry.first);
  return pages;
}

unsigned WebServer::getPlayer() const { return p_impl->player; }

bool WebServer::isIdle(unsigned page) const {
  const auto it = p_impl->sessions.find(page);
  // False for a page that is unknown or already closed.
  return it != p_impl->sessions.end() && !it->second->writing && it->second->outbox.empty();
}

void WebServer::send(unsigned page, std::string data, bool binary) {
  const auto it = p_impl->sessions.find(page);
  // A message to an unknown or closed page is dropped.
  if (it != p_impl->sessions.end()) it->second->send(std::move(data), binary);
}

// Does nothing for an unknown page; otherwise it takes the same path as a read error, including
// promoting a new player.
void WebServer::close(unsigned page, const std::string& reason) { p_impl->closed(page, reason); }

// Neither start() nor stop() resets this, so it totals across restarts.
uint64_t WebServer::getBytesSent() const { return p_impl->bytes_sent; }

}  // namespace zp

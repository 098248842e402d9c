/*
 * Gives the engine its Linux services: a monotonic microsecond clock, sleeping, calendar seconds,
 * an X display check, and thin wrappers over BSD TCP sockets. The timer-resolution calls have
 * nothing to do and answer success. The socket calls never wait: receive and send pass
 * MSG_DONTWAIT and retry when a signal interrupts them, and a failure returns -1 with the reason
 * left in errno for socketError and socketErrorText. A connection is made by resolving a host into
 * SocketAddress values, then opening a socket on one of them and binding and listening, or
 * connecting.
 */
#include "platform.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include <X11/Xlib.h>

namespace zp {
namespace platform {

int32_t clockMicroseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Computed in 64 bits, then only the low 32 bits are kept, so the stamp wraps every 2^32
  // microseconds, about 71.6 minutes.
  uint64_t us = static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
  return static_cast<int32_t>(static_cast<uint32_t>(us));
}

void sleepMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  struct timespec req;
  // For example, 1500 ms gives 1 s and 500000000 ns; nanosleep writes the time still left back
  // into req, so a retry sleeps only the remainder.
  req.tv_sec = milliseconds / 1000;
  req.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // Resume after a signal, so that a frame is never cut short.
  while (nanosleep(&req, &req) == -1 && errno == EINTR) {
  }
}

int timeBeginPeriod(unsigned int) { return TIMERR_NOERROR; }

int timeEndPeriod(unsigned int) { return TIMERR_NOERROR; }

long long calendarSeconds() {
  time_t now = time(nullptr);
  if (now == static_cast<time_t>(-1)) return -1;
  return static_cast<long long>(now);
}

bool displayAvailable() {
  // The connection stays open for the life of the process: an X server resets
  // when its last client leaves and refuses connections meanwhile, so closing
  // it here could make the window's own connection, made right after, fail.
  static Display* display = nullptr;
  // The DISPLAY value the kept connection was opened for; a different value opens a new
  // connection.
  static std::string display_name;
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || name[0] == '\0') return false;
  if (display != nullptr && display_name == name) return true;
  Display* opened = XOpenDisplay(name);
  if (opened == nullptr) return false;
  // The old connection is closed only once the new one has opened, so a failed open leaves the old
  // one in place.
  if (display != nullptr) XCloseDisplay(display);
  display = opened;
  display_name = name;
  return true;
}

}  // namespace platform
}  // namespace zp

#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zp {
namespace platform {

// ---------------------------------------------------------------------------
// Sockets
// ---------------------------------------------------------------------------

int socketError() { return errno; }

std::string socketErrorText(int code) {
  char text[256];
  // The GNU form may return a static text instead of filling the buffer.
  const char* result = strerror_r(code, text, sizeof(text));
  // The GNU strerror_r returns the text to use, which may or may not be the buffer.
  return result != nullptr ? std::string(result) : std::string();
}

bool socketWouldBlock(int code) { return code == EAGAIN || code == EWOULDBLOCK; }

bool socketInProgress(int code) { return code == EINPROGRESS; }

int socketResolve(const std::string& host, const std::string& port, bool passive,
                  std::vector<SocketAddress>* addresses, int* error_code, std::string* error_text) {
  struct addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  if (passive) hints.ai_flags = AI_PASSIVE;
  struct addrinfo* list = nullptr;
  // An empty host passes null, so the lookup gives the wildcard address when passive and the
  // loopback address otherwise.
  int rc = getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &list);
  // With EAI_SYSTEM the cause is in errno, so both the code and the text come from there.
  if (rc != 0) {
    *error_code = rc == EAI_SYSTEM ? errno : rc;
    *error_text = rc == EAI_SYSTEM ? socketErrorText(errno) : std::string(gai_strerror(rc));
    return -1;
  }
  // Cleared only after a successful lookup: a failed lookup leaves the caller's list as it was.
  addresses->clear();
  for (struct addrinfo* p = list; p != nullptr; p = p->ai_next) {
    SocketAddress address;
    // An address too long for SocketAddress's bytes is skipped; if every one is skipped, the
    // lookup fails as EAI_NONAME.
    if (p->ai_addrlen > sizeof(address.bytes)) continue;
    address.family = p->ai_family;
    address.length = static_cast<unsigned int>(p->ai_addrlen);
    std::memcpy(address.bytes, p->ai_addr, p->ai_addrlen);
    addresses->push_back(address);
  }
  freeaddrinfo(list);
  if (addresses->empty()) {
    *error_code = EAI_NONAME;
    *error_text = gai_strerror(EAI_NONAME);
    return -1;
  }
  return 0;
}

int socketOpen(const SocketAddress& address) {
  // With SOCK_CLOEXEC the socket is not inherited by programs this process starts.
  return socket(address.family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
}

int socketSetReuseAddress(int sock) {
  int on = 1;
  // Lets a listening port be bound again while earlier connections on it are still in TIME_WAIT.
  return setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
}

int socketBind(int sock, const SocketAddress& address) {
  return bind(sock, reinterpret_cast<const struct sockaddr*>(address.bytes), address.length);
}

int socketListen(int sock, int backlog) { return listen(sock, backlog); }

int socketSetNonBlocking(int sock) {
  int flags = fcntl(sock, F_GETFL, 0);
  if (flags == -1) return -1;
  return fcntl(sock, F_SETFL, flags | O_NONBLOCK);
}

int socketLocalPort(int sock) {
  struct sockaddr_storage address;
  socklen_t length = sizeof(address);
  if (getsockname(sock, reinterpret_cast<struct sockaddr*>(&address), &length) == -1) return -1;
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<struct sockaddr_in*>(&address)->sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<struct sockaddr_in6*>(&address)->sin6_port);
  // Any family other than IPv4 or IPv6 fails with EAFNOSUPPORT, readable through socketError.
  errno = EAFNOSUPPORT;
  return -1;
}

// The accepted socket is already non-blocking and close-on-exec, with no further fcntl call.
int socketAccept(int sock) { return accept4(sock, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC); }

int socketConnect(int sock, const SocketAddress& address) {
  if (connect(sock, reinterpret_cast<const struct sockaddr*>(address.bytes), address.length) == 0) return 0;
  // A connect still under way counts as success; whether it completes is only learned later.
  return errno == EINPROGRESS ? 0 : -1;
}

int socketBytesWaiting(int sock) {
  int count = 0;
  if (ioctl(sock, FIONREAD, &count) == -1) return -1;
  return count;
}

long socketReceive(int sock, void* buffer, size_t length, bool peek) {
  // MSG_DONTWAIT keeps the call from waiting even on a blocking socket; with peek the data stays
  // queued. A result of 0 means the peer closed.
  int flags = MSG_DONTWAIT | (peek ? MSG_PEEK : 0);
  ssize_t n;
  do {
    n = recv(sock, buffer, length, flags);
  } while (n == -1 && errno == EINTR);
  return static_cast<long>(n);
}

long socketSend(int sock, const void* buffer, size_t length) {
  ssize_t n;
  do {
    // MSG_NOSIGNAL turns writing to a closed peer into an EPIPE error instead of a SIGPIPE.
    n = send(sock, buffer, length, MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (n == -1 && errno == EINTR);
  return static_cast<long>(n);
}

// Sends end of stream to the peer, while reading stays possible.
int socketShutdownWrite(int sock) { return shutdown(sock, SHUT_WR); }

int socketClose(int sock) { return close(sock); }

}  // namespace platform
}  // namespace zp

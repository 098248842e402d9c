/*
 * Wraps the POSIX, X11 and glibc calls the engine uses: a monotonic microsecond clock, sleeps that
 * resume after signals, calendar time, one X display connection kept in file-scope state, keyboard
 * and pointer snapshots, standard error capture and TCP socket wrappers. displayAvailable opens
 * that connection or reuses it, and screenDotsPerInch, readInputState and windowHasFocus all pass
 * through it first. isKeyDown reads the stored connection directly, so it answers false until an
 * earlier call has opened it. readInputState fills an InputState that isKeyDown and isButtonDown
 * then decode without asking the server again. Socket calls return -1 and leave errno for
 * socketError, and receive and send retry only after EINTR.
 */
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <malloc.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

namespace zp {
namespace platform {

int32_t clockMicroseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Whole seconds scaled up plus nanoseconds scaled down, then only the low 32 bits kept; at 5000
  // s that is 5,000,000,000 µs, which wraps to 705,032,704, and the stamp wraps about every 71.6
  // minutes.
  uint64_t us = static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
  return static_cast<int32_t>(static_cast<uint32_t>(us));
}

namespace {

void sleepFor(long long microseconds) {
  if (microseconds <= 0) return;
  struct timespec req;
  req.tv_sec = static_cast<time_t>(microseconds / 1000000);
  // For example, 2,500,000 µs gives 2 s and 500,000,000 ns. nanosleep writes the time still left
  // back into req, so a retry after EINTR sleeps only the remainder.
  req.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000L;
  // Resume after a signal, so that a frame is never cut short.
  while (nanosleep(&req, &req) == -1 && errno == EINTR) {
  }
}

}  // namespace

// Widened before multiplying, so a large millisecond count cannot overflow int.
void sleepMilliseconds(int milliseconds) { sleepFor(static_cast<long long>(milliseconds) * 1000); }

void sleepMicroseconds(int microseconds) { sleepFor(microseconds); }

long long calendarSeconds() {
  time_t now = time(nullptr);
  // time() returns -1 when it cannot read the clock; that value is passed on unchanged as the
  // failure mark.
  if (now == static_cast<time_t>(-1)) return -1;
  return static_cast<long long>(now);
}

namespace {

// The connection stays open for the life of the process: an X server resets
// when its last client leaves and refuses connections meanwhile, so closing it
// could make the window's own connection, made right after, fail.
Display* display = nullptr;
// The DISPLAY value the open connection was made for; a different value opens a new connection.
std::string display_name;

}  // namespace

bool displayAvailable() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || name[0] == '\0') return false;
  if (display != nullptr && display_name == name) return true;
  Display* opened = XOpenDisplay(name);
  if (opened == nullptr) return false;
  // The old connection is closed only after the new one opens, so a failed attempt keeps it.
  if (display != nullptr) XCloseDisplay(display);
  display = opened;
  display_name = name;
  return true;
}

float screenDotsPerInch() {
  if (!displayAvailable()) return 0.0f;
  const int screen = DefaultScreen(display);
  const int millimetres = DisplayWidthMM(display, screen);
  if (millimetres <= 0) return 0.0f;
  // Pixels across divided by inches across: 1920 pixels over 508 mm gives 1920 × 25.4 / 508 = 96.
  return static_cast<float>(DisplayWidth(display, screen)) * 25.4f / static_cast<float>(millimetres);
}

bool readInputState(unsigned long window, InputState& state) {
  // Everything is cleared first, so a false return leaves no key or button held.
  state.read = false;
  std::memset(state.keys, 0, sizeof state.keys);
  state.buttons = 0;
  state.pointer_x = 0;
  state.pointer_y = 0;
  state.focused = false;
  if (!displayAvailable()) return false;
  char keys[32];
  XQueryKeymap(display, keys);
  // 32 bytes hold 256 bits, one for each possible key code.
  std::memcpy(state.keys, keys, sizeof keys);
  Window root;
  Window child;
  int root_x;
  int root_y;
  int x = 0;
  int y = 0;
  unsigned int mask = 0;
  // When this returns false, the position stays at 0,0, but the button mask is still copied below.
  if (XQueryPointer(display, static_cast<Window>(window), &root, &child, &root_x, &root_y, &x, &y, &mask)) {
    state.pointer_x = x;
    state.pointer_y = y;
  }
  state.buttons = mask;
  // This makes further round trips of its own (focus, tree walk, pointer, geometry).
  state.focused = windowHasFocus(window);
  state.read = true;
  return true;
}

bool windowHasFocus(unsigned long window) {
  if (!displayAvailable()) return false;
  const Window own = static_cast<Window>(window);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus == own) return true;
  // None means no window gets the keyboard.
  if (focus == None) return false;
  // PointerRoot means the focus follows the pointer, so the ancestor search is skipped and only
  // the pointer test below decides.
  if (focus != PointerRoot) {
    // The keyboard goes to the window under the pointer only when the focus
    // rests on one of its ancestors (a window manager's frame).
    bool ancestor = false;
    Window current = own;
    // Climbs at most 16 parents and stops below the root. A parent that is the root counts as the
    // top, so only a window strictly between own and the root can match the focus.
    for (int depth = 0; depth < 16 && !ancestor; depth++) {
      Window root = None;
      Window parent = None;
      Window* p_children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display, current, &root, &parent, &p_children, &count)) return false;
      // XQueryTree allocates the child list, so it is freed even though it is not used.
      if (p_children != nullptr) XFree(p_children);
      if (parent == None || parent == root) break;
      ancestor = parent == focus;
      current = parent;
    }
    if (!ancestor) return false;
  }
  Window root = None;
  Window child = None;
  int root_x = 0;
  int root_y = 0;
  int x = 0;
  int y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display, own, &root, &child, &root_x, &root_y, &x, &y, &mask)) return false;
  Window geometry_root = None;
  int left = 0;
  int top = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  if (!XGetGeometry(display, own, &geometry_root, &left, &top, &width, &height, &border, &depth)) return false;
  // Inside means 0 ≤ x < width and 0 ≤ y < height; with a width of 800, a pointer at x = 800 is
  // outside.
  return x >= 0 && y >= 0 && static_cast<unsigned int>(x) < width && static_cast<unsigned int>(y) < height;
}

namespace {

// The X key symbol the windowing library reads for each of its keys; 0 for
// keys it has no symbol for.
KeySym keySymOf(int sfml_key) {
  using K = sf::Keyboard;
  // Letters, digits and F1 to F15 are contiguous in both sets, so an offset carries over: K::C is
  // A + 2 and maps to XK_a + 2, the lowercase c symbol.
  if (sfml_key >= K::A && sfml_key <= K::Z) return XK_a + static_cast<KeySym>(sfml_key - K::A);
  if (sfml_key >= K::Num0 && sfml_key <= K::Num9) return XK_0 + static_cast<KeySym>(sfml_key - K::Num0);
  if (sfml_key >= K::F1 && sfml_key <= K::F15) return XK_F1 + static_cast<KeySym>(sfml_key - K::F1);
  switch (sfml_key) {
    case K::Escape:
      return XK_Escape;
    case K::LControl:
      return XK_Control_L;
    case K::LShift:
      return XK_Shift_L;
    case K::LAlt:
      return XK_Alt_L;
    case K::LSystem:
      return XK_Super_L;
    case K::RControl:
      return XK_Control_R;
    case K::RShift:
      return XK_Shift_R;
    case K::RAlt:
      return XK_Alt_R;
    case K::RSystem:
      return XK_Super_R;
    case K::Menu:
      return XK_Menu;
    case K::LBracket:
      return XK_bracketleft;
    case K::RBracket:
      return XK_bracketright;
    case K::Semicolon:
      return XK_semicolon;
    case K::Comma:
      return XK_comma;
    case K::Period:
      return XK_period;
    case K::Quote:
      return XK_apostrophe;
    case K::Slash:
      return XK_slash;
    case K::Backslash:
      return XK_backslash;
    case K::Tilde:
      return XK_grave;
    case K::Equal:
      return XK_equal;
    case K::Hyphen:
      return XK_minus;
    case K::Space:
      return XK_space;
    case K::Enter:
      return XK_Return;
    case K::Backspace:
      return XK_BackSpace;
    case K::Tab:
      return XK_Tab;
    case K::PageUp:
      return XK_Prior;
    case K::PageDown:
      return XK_Next;
    case K::End:
      return XK_End;
    case K::Home:
      return XK_Home;
    case K::Insert:
      return XK_Insert;
    case K::Delete:
      return XK_Delete;
    case K::Add:
      return XK_KP_Add;
    case K::Subtract:
      return XK_KP_Subtract;
    case K::Multiply:
      return XK_KP_Multiply;
    case K::Divide:
      return XK_KP_Divide;
    case K::Left:
      return XK_Left;
    case K::Right:
      return XK_Right;
    case K::Up:
      return XK_Up;
    case K::Down:
      return XK_Down;
    // Keypad digits map to the keypad's navigation symbols, not to the keypad digit symbols.
    case K::Numpad0:
      return XK_KP_Insert;
    case K::Numpad1:
      return XK_KP_End;
    case K::Numpad2:
      return XK_KP_Down;
    case K::Numpad3:
      return XK_KP_Page_Down;
    case K::Numpad4:
      return XK_KP_Left;
    case K::Numpad5:
      return XK_KP_Begin;
    case K::Numpad6:
      return XK_KP_Right;
    case K::Numpad7:
      return XK_KP_Home;
    case K::Numpad8:
      return XK_KP_Up;
    case K::Numpad9:
      return XK_KP_Page_Up;
    case K::Pause:
      return XK_Pause;
    default:
      return 0;
  }
}

}  // namespace

bool isKeyDown(const InputState& state, int sfml_key) {
  // Mapping a symbol to a code needs the connection, even for a state read earlier.
  if (!state.read || display == nullptr) return false;
  const KeySym symbol = keySymOf(sfml_key);
  if (symbol == 0) return false;
  // Answered from the keyboard map the connection keeps: no round trip.
  const KeyCode code = XKeysymToKeycode(display, symbol);
  if (code == 0) return false;
  // Code 38, for example, is bit 6 of byte 4.
  return (state.keys[code / 8] & (1u << (code % 8))) != 0;
}

bool isButtonDown(const InputState& state, int sfml_button) {
  switch (sfml_button) {
    case sf::Mouse::Left:
      // Buttons 1, 2 and 3 of the X pointer mask stand for left, middle and right.
      return (state.buttons & Button1Mask) != 0;
    case sf::Mouse::Middle:
      return (state.buttons & Button2Mask) != 0;
    case sf::Mouse::Right:
      return (state.buttons & Button3Mask) != 0;
    // X numbers no extra buttons; 4 and 5 are the wheel.
    default:
      return false;
  }
}

void writeAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    // A short write moves data forward and the loop writes the rest.
    const ssize_t n = write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
}

int fileDescriptor(FILE* stream) { return stream != nullptr ? fileno(stream) : -1; }

void keepFreedMemory() {
  // Up to 16 MB free at the top of the heap stay there, and blocks below 4 MB
  // come from the heap rather than from their own mappings.
  mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
}

bool runWithStandardErrorCaptured(const std::function<void()>& work, std::string& captured, size_t max_bytes) {
  // Flushed first, so text already buffered reaches the real stream and not the capture file.
  std::fflush(stderr);
  FILE* p_capture = std::tmpfile();
  // The original descriptor 2 is duplicated so it can be put back afterwards.
  const int saved = p_capture != nullptr ? dup(2) : -1;
  // If any step of the redirect fails, whatever was opened is released and work runs uncaptured.
  if (saved < 0 || dup2(fileno(p_capture), 2) < 0) {
    if (saved >= 0) close(saved);
    if (p_capture != nullptr) std::fclose(p_capture);
    work();
    return false;
  }
  work();
  // Flushed again, so work's buffered output lands in the file before descriptor 2 is restored.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::rewind(p_capture);
  char buffer[4096];
  size_t n;
  size_t taken = 0;
  while (taken < max_bytes && (n = std::fread(buffer, 1, sizeof buffer, p_capture)) > 0) {
    // The last chunk is trimmed to the limit: with max_bytes 5000 and 6000 bytes written, 4096 are
    // taken, then 1904 are read and cut to 904.
    n = std::min(n, max_bytes - taken);
    captured.append(buffer, n);
    taken += n;
  }
  // A tmpfile is removed when it is closed.
  std::fclose(p_capture);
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
  return result != nullptr ? std::string(result) : std::string();
}

// Both codes are tested because they may differ on some systems.
bool socketWouldBlock(int code) { return code == EAGAIN || code == EWOULDBLOCK; }

bool socketInProgress(int code) { return code == EINPROGRESS; }

int socketResolve(const std::string& host, const std::string& port, bool passive, std::vector<SocketAddress>* addresses,
                  int* error_code, std::string* error_text) {
  struct addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  // AF_UNSPEC returns both IPv4 and IPv6 addresses.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  if (passive) hints.ai_flags = AI_PASSIVE;
  struct addrinfo* list = nullptr;
  // An empty host becomes null. With AI_PASSIVE that yields the wildcard address; without it, the
  // loopback address.
  int rc = getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &list);
  // EAI_SYSTEM means the real cause is in errno, so its code and text are reported instead.
  if (rc != 0) {
    *error_code = rc == EAI_SYSTEM ? errno : rc;
    *error_text = rc == EAI_SYSTEM ? socketErrorText(errno) : std::string(gai_strerror(rc));
    return -1;
  }
  addresses->clear();
  for (struct addrinfo* p = list; p != nullptr; p = p->ai_next) {
    SocketAddress address;
    // Entries too long for the 128-byte buffer are skipped.
    if (p->ai_addrlen > sizeof(address.bytes)) continue;
    address.family = p->ai_family;
    address.length = static_cast<unsigned int>(p->ai_addrlen);
    std::memcpy(address.bytes, p->ai_addr, p->ai_addrlen);
    addresses->push_back(address);
  }
  freeaddrinfo(list);
  // A list that was empty, or whose entries were all skipped, is reported as EAI_NONAME.
  if (addresses->empty()) {
    *error_code = EAI_NONAME;
    *error_text = gai_strerror(EAI_NONAME);
    return -1;
  }
  return 0;
}

int socketOpen(const SocketAddress& address) { return socket(address.family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP); }

int socketSetReuseAddress(int sock) {
  int on = 1;
  return setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
}

int socketBind(int sock, const SocketAddress& address) {
  return bind(sock, reinterpret_cast<const struct sockaddr*>(address.bytes), address.length);
}

int socketListen(int sock, int backlog) { return listen(sock, backlog); }

int socketSetNonBlocking(int sock) {
  // The current flags are read and O_NONBLOCK is added, so the other flags are kept.
  int flags = fcntl(sock, F_GETFL, 0);
  if (flags == -1) return -1;
  return fcntl(sock, F_SETFL, flags | O_NONBLOCK);
}

int socketLocalPort(int sock) {
  struct sockaddr_storage address;
  socklen_t length = sizeof(address);
  if (getsockname(sock, reinterpret_cast<struct sockaddr*>(&address), &length) == -1) return -1;
  // The port is stored in network byte order and converted for the caller.
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<struct sockaddr_in*>(&address)->sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<struct sockaddr_in6*>(&address)->sin6_port);
  // Other families set errno, so socketError still explains the -1.
  errno = EAFNOSUPPORT;
  return -1;
}

// The peer's address is not kept, and the new socket is non-blocking and closed on exec from the
// start.
int socketAccept(int sock) { return accept4(sock, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC); }

int socketConnect(int sock, const SocketAddress& address) {
  if (connect(sock, reinterpret_cast<const struct sockaddr*>(address.bytes), address.length) == 0) return 0;
  // EINPROGRESS counts as success; completion is learned later from the socket.
  return errno == EINPROGRESS ? 0 : -1;
}

int socketBytesWaiting(int sock) {
  int count = 0;
  // FIONREAD reports the bytes queued for reading without consuming them.
  if (ioctl(sock, FIONREAD, &count) == -1) return -1;
  return count;
}

long socketReceive(int sock, void* buffer, size_t length, bool peek) {
  // MSG_DONTWAIT makes each call non-blocking even on a blocking socket.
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
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of SIGPIPE.
    n = send(sock, buffer, length, MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (n == -1 && errno == EINTR);
  return static_cast<long>(n);
}

// Only the sending side closes; the socket can still receive until socketClose.
int socketShutdownWrite(int sock) { return shutdown(sock, SHUT_WR); }

int socketClose(int sock) { return close(sock); }

}  // namespace platform
}  // namespace zp

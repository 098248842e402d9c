// The only door to the operating system: time, sleep, the display check and
// sockets. Everything else in the engine stays portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace zp {
namespace platform {

// A monotonic stamp in microseconds, wrapped to a signed 32-bit value, so that
// the difference of two stamps taken modulo 2^32 is the interval between them.
int32_t clockMicroseconds();

// Sleeps for the given number of milliseconds; 0 or less returns at once.
void sleepMilliseconds(int milliseconds);
// Sleeps for the given number of microseconds; 0 or less returns at once. The
// thread wakes some microseconds late, never early.
void sleepMicroseconds(int microseconds);

// Seconds of calendar time, as the seed of the random generator wants it;
// -1 when the calendar time cannot be read.
long long calendarSeconds();

// Whether an X display can be opened (the one named by DISPLAY). Asking the
// windowing library for a window without one aborts the process.
bool displayAvailable();

// The X screen's dots per inch across, from its size in pixels and in
// millimetres; 0 when there is no display or it reports no size.
float screenDotsPerInch();

// Which keys are down and which pointer buttons are held, as the X server
// saw them at one moment: a round trip for the keyboard and one for the
// pointer, where asking key by key would cost one per key.
struct InputState {
  bool read;                 // false when there was no display to ask
  unsigned char keys[32];    // one bit per key code
  unsigned int buttons;      // the pointer's button mask
  int pointer_x, pointer_y;  // relative to the window given
  bool focused;              // whether the window given has the keyboard focus
};
// Reads the state; pointer position relative to the X window (an
// sf::WindowHandle). False, with nothing held, when it cannot be read.
bool readInputState(unsigned long window, InputState& state);
// Whether the X window (an sf::WindowHandle) gets what the keyboard types:
// it has the focus, or the focus follows the pointer (no window manager) or
// rests on an ancestor, and the pointer is inside it.
bool windowHasFocus(unsigned long window);
// Whether the state has the key (an sf::Keyboard::Key) down, or the button (an
// sf::Mouse::Button) held. Keys the keyboard map lacks are never down.
bool isKeyDown(const InputState& state, int sfml_key);
bool isButtonDown(const InputState& state, int sfml_button);

// Writes all of data to the file descriptor, going on after a signal and
// giving up on any other error. Safe in a signal handler.
void writeAll(int fd, const char* data, size_t length);
// The file descriptor under a standard stream; -1 for null.
int fileDescriptor(FILE* stream);

// Keeps memory the process frees for its own reuse instead of handing it back
// to the kernel at once. The software GL driver allocates and frees a
// megabyte-sized vertex buffer on every draw call; returned each time, it is
// faulted in page by page the next frame, which costs a third of drawing a
// full screen of characters.
void keepFreedMemory();

// Runs work with the process's standard error stream sent to a temporary file,
// then puts the stream back and appends what was written to captured (at most
// max_bytes). Libraries below the engine write their complaints there
// directly. When the stream cannot be redirected, work runs all the same and
// the result is false.
bool runWithStandardErrorCaptured(const std::function<void()>& work, std::string& captured, size_t max_bytes);

}  // namespace platform
}  // namespace zp

#include <cstddef>
#include <string>
#include <vector>

namespace zp {
namespace platform {

// ---------------------------------------------------------------------------
// Sockets: thin wrappers over the system's TCP calls. Each returns -1 on
// failure and leaves the cause for socketError(), so that the caller can log
// the call that failed in its own words. No call here ever waits, and none
// raises SIGPIPE.
// ---------------------------------------------------------------------------

// An address as the resolver returns it, kept opaque outside platform.cpp.
struct SocketAddress {
  int family = 0;
  unsigned int length = 0;
  unsigned char bytes[128] = {};
};

// The error code of the last failed socket call (errno), read right after it.
int socketError();
// The system's text for an error code.
std::string socketErrorText(int code);
// Whether the code means "nothing to do now, try again later".
bool socketWouldBlock(int code);
// Whether the code means a non-blocking connect is still under way.
bool socketInProgress(int code);

// Looks the host and port up for TCP. An empty host with passive set means
// every local interface. On failure returns -1 and sets error_code and
// error_text to the resolver's code and text.
int socketResolve(const std::string& host, const std::string& port, bool passive, std::vector<SocketAddress>* addresses,
                  int* error_code, std::string* error_text);

// A new TCP socket of the address's family, closed on exec; its handle or -1.
int socketOpen(const SocketAddress& address);
// Lets a server rebind its port while old connections linger.
int socketSetReuseAddress(int sock);
int socketBind(int sock, const SocketAddress& address);
int socketListen(int sock, int backlog);
int socketSetNonBlocking(int sock);
// The local port the socket is bound to, or -1.
int socketLocalPort(int sock);
// Takes a waiting connection; the new socket is non-blocking. -1 when none
// (socketWouldBlock) or on error.
int socketAccept(int sock);
// Starts connecting; 0 when connected or under way (socketInProgress), else -1.
int socketConnect(int sock, const SocketAddress& address);
// The number of bytes that can be read at once (FIONREAD), or -1.
int socketBytesWaiting(int sock);
// Reads up to length bytes without waiting; peek leaves them waiting. The
// count read, 0 at end of stream, -1 on error (socketWouldBlock when empty).
long socketReceive(int sock, void* buffer, size_t length, bool peek);
// Writes up to length bytes without waiting; the count written or -1.
long socketSend(int sock, const void* buffer, size_t length);
// Ends the sending direction; the peer then reads end of stream.
int socketShutdownWrite(int sock);
int socketClose(int sock);

}  // namespace platform
}  // namespace zp

/*
 * Drives real keyboard and mouse input through XTest on a connection of the helper's own. Every
 * key and button sent down is recorded, and key codes remapped by addKeys are noted. The
 * destructor releases the held keys and buttons and empties those key codes, so later tests on the
 * same server start clean. Each event is flushed at once; settle then syncs and sleeps.
 * startPrivateXServer must set DISPLAY before an XInput is made, because the constructor opens the
 * display DISPLAY names.
 */
#include "XInput.h"

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "Spawn.h"

// Xlib's macros would clash with the names above, so it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace zp_test {

namespace {

Display* asDisplay(void* p) { return static_cast<Display*>(p); }

// X errors from the helper's own requests (a focus asked for too early, say)
// must not end the test process, which is Xlib's default.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

class ErrorGuard {
 public:
  // The handler is swapped in for the guard's scope and restored when the scope ends.
  ErrorGuard() : previous(XSetErrorHandler(ignoreXError)) {}
  ~ErrorGuard() { XSetErrorHandler(previous); }

 private:
  int (*previous)(Display*, XErrorEvent*);
};

void sleepMs(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

std::string startPrivateXServer(const std::vector<std::string>& extra) {
  pid_t pid = -1;
  const std::string display_name = startXvfb(&pid, XvfbEnd::WITH_LAST_CLIENT, extra);
  if (display_name.empty()) return "Xvfb did not start (is it installed?)";
  // One connection held until the process exits keeps the server from resetting
  // (and ending) between the test's own connections.
  static Display* p_keeper = nullptr;
  p_keeper = XOpenDisplay(display_name.c_str());
  if (p_keeper == nullptr) {
    // With no connection the server has no client to end with, so it is stopped here.
    kill(pid, SIGTERM);
    return "cannot connect to Xvfb on " + display_name;
  }
  setenv("DISPLAY", display_name.c_str(), 1);
  return "";
}

// XOpenDisplay(nullptr) reads DISPLAY; it gives null on failure, which ok() reports and every
// method checks.
XInput::XInput(unsigned long window_in) : p_display(XOpenDisplay(nullptr)), window(window_in) {}

XInput::~XInput() {
  if (!ok()) return;
  Display* p = asDisplay(p_display);
  for (unsigned int keycode : held_keys) XTestFakeKeyEvent(p, keycode, False, CurrentTime);
  for (int button : held_buttons) XTestFakeButtonEvent(p, static_cast<unsigned int>(button), False, CurrentTime);
  for (const auto& added : added_keys) {
    KeySym none[2] = {NoSymbol, NoSymbol};
    // Two NoSymbol entries return the borrowed key code to empty.
    XChangeKeyboardMapping(p, static_cast<int>(added.second), 2, none, 1);
  }
  // The sync makes the releases reach the server before the connection closes.
  XSync(p, False);
  XCloseDisplay(p);
}

bool XInput::ok() const { return p_display != nullptr; }

bool XInput::focus() {
  if (!ok()) return false;
  Display* p = asDisplay(p_display);
  ErrorGuard guard;
  bool viewable = false;
  // This allows up to 300 tries 10 ms apart, about three seconds, for the window to be mapped.
  for (int i = 0; i < 300 && !viewable; i++) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(p, window, &attributes) != 0 && attributes.map_state == IsViewable) {
      viewable = true;
    } else {
      sleepMs(10);
    }
  }
  if (!viewable) return false;
  XRaiseWindow(p, window);
  XSetInputFocus(p, window, RevertToPointerRoot, CurrentTime);
  XWindowAttributes attributes;
  XGetWindowAttributes(p, window, &attributes);
  // For a 1024 x 768 window the pointer goes to (512, 384).
  moveTo(attributes.width / 2, attributes.height / 2);
  XSync(p, False);
  return true;
}

bool XInput::addKeys(const std::vector<std::pair<std::string, std::string>>& keys) {
  if (!ok()) return false;
  Display* p = asDisplay(p_display);
  int min_keycode = 0;
  int max_keycode = 0;
  XDisplayKeycodes(p, &min_keycode, &max_keycode);
  int per_keycode = 0;
  // The map is flat, per_keycode symbols for each code, so the symbol i of code c is at (c -
  // min_keycode) * per_keycode + i.
  KeySym* p_map = XGetKeyboardMapping(p, static_cast<KeyCode>(min_keycode), max_keycode - min_keycode + 1, &per_keycode);
  if (p_map == nullptr) return false;
  bool all = true;
  // The search runs downward from the highest code and goes on across keys, so each pair gets a
  // code of its own.
  int keycode = max_keycode;
  for (const auto& key : keys) {
    KeySym pair[2] = {XStringToKeysym(key.first.c_str()), XStringToKeysym(key.second.c_str())};
    // The loop stops at the first unknown name; keys added before it stay added, and the result is
    // false.
    if (pair[0] == NoSymbol || pair[1] == NoSymbol) {
      all = false;
      break;
    }
    // The highest key codes are the ones a keyboard leaves empty.
    auto empty = [&](int code) {
      for (int i = 0; i < per_keycode; i++)
        if (p_map[(code - min_keycode) * per_keycode + i] != NoSymbol) return false;
      return true;
    };
    while (keycode >= min_keycode && !empty(keycode)) keycode--;
    if (keycode < min_keycode) {
      all = false;
      break;
    }
    // Two symbols go on one key code: the first without Shift, the second with it.
    XChangeKeyboardMapping(p, keycode, 2, pair, 1);
    added_keys[key.first] = static_cast<unsigned int>(keycode);
    keycode--;
  }
  XFree(p_map);
  XSync(p, False);
  return all;
}

unsigned int XInput::keycodeOf(const std::string& key_name) const {
  if (!ok()) return 0;
  // The keys given here, whatever this connection's copy of the map says yet.
  const auto added = added_keys.find(key_name);
  if (added != added_keys.end()) return added->second;
  const KeySym keysym = XStringToKeysym(key_name.c_str());
  if (keysym == NoSymbol) return 0;
  // XKeysymToKeycode gives 0 when no key carries the symbol, which callers take as no such key.
  return XKeysymToKeycode(asDisplay(p_display), keysym);
}

bool XInput::hasKey(const std::string& key_name) const { return keycodeOf(key_name) != 0; }

bool XInput::keyDown(const std::string& key_name) {
  const unsigned int keycode = keycodeOf(key_name);
  if (keycode == 0) return false;
  XTestFakeKeyEvent(asDisplay(p_display), keycode, True, CurrentTime);
  held_keys.insert(keycode);
  XFlush(asDisplay(p_display));
  return true;
}

bool XInput::keyUp(const std::string& key_name) {
  const unsigned int keycode = keycodeOf(key_name);
  if (keycode == 0) return false;
  XTestFakeKeyEvent(asDisplay(p_display), keycode, False, CurrentTime);
  held_keys.erase(keycode);
  XFlush(asDisplay(p_display));
  return true;
}

// The key is released only if it was pressed.
bool XInput::tap(const std::string& key_name) { return keyDown(key_name) && keyUp(key_name); }

void XInput::moveTo(int x, int y) {
  if (!ok()) return;
  Display* p = asDisplay(p_display);
  int root_x = 0;
  int root_y = 0;
  ::Window child;
  // XTest moves the pointer in root coordinates, so window coordinates are translated first.
  XTranslateCoordinates(p, window, DefaultRootWindow(p), x, y, &root_x, &root_y, &child);
  XTestFakeMotionEvent(p, DefaultScreen(p), root_x, root_y, CurrentTime);
  XFlush(p);
}

void XInput::buttonDown(int button) {
  if (!ok()) return;
  XTestFakeButtonEvent(asDisplay(p_display), static_cast<unsigned int>(button), True, CurrentTime);
  held_buttons.insert(button);
  XFlush(asDisplay(p_display));
}

void XInput::buttonUp(int button) {
  if (!ok()) return;
  XTestFakeButtonEvent(asDisplay(p_display), static_cast<unsigned int>(button), False, CurrentTime);
  held_buttons.erase(button);
  XFlush(asDisplay(p_display));
}

void XInput::requestClose() {
  if (!ok()) return;
  Display* p = asDisplay(p_display);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(p, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(p, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // The event goes straight to the window with no event mask, as a window manager's close request
  // does.
  XSendEvent(p, window, False, NoEventMask, &event);
  XFlush(p);
}

void XInput::settle(int milliseconds) {
  // XSync waits only for the server; the sleep gives the window's own connection time to read the
  // resulting events.
  if (ok()) XSync(asDisplay(p_display), False);
  sleepMs(milliseconds);
}

}  // namespace zp_test

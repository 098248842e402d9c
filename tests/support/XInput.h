// Real keyboard and mouse input for tests, sent through the X server's XTest
// extension to a window, on an X server of the test's own so that tests run in
// parallel (or on a developer's desktop) never type into each other.
//
//   startPrivateXServer();                  // before any window is opened
//   ... open the window ...
//   zp_test::XInput x(window->getSystemHandle());
//   x.focus();
//   x.keyDown("a"); x.settle();             // now poll the window
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zp_test {

// Starts an Xvfb of 1280 x 1024 pixels on a free display number and points
// DISPLAY at it. The server ends by itself when the test process's last
// connection to it closes, i.e. when the process exits. Returns an empty string
// on success, else what went wrong.
// extra: more of Xvfb's options (e.g. "-dpi", "192").
std::string startPrivateXServer(const std::vector<std::string>& extra = {});

class XInput {
 public:
  // Opens a connection of its own to the display of DISPLAY.
  explicit XInput(unsigned long window);
  // Releases every key and button it still holds.
  ~XInput();
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;

  // Whether the connection is open.
  bool ok() const;

  // Waits until the window is shown, raises it, gives it the keyboard focus and
  // puts the pointer in its middle. False if the window never showed.
  bool focus();

  // Keys by X key name ("a", "space", "BackSpace", "F11", "Shift_L", "KP_0").
  // False when the keyboard map has no such key.
  bool keyDown(const std::string& key_name);
  bool keyUp(const std::string& key_name);
  bool tap(const std::string& key_name);
  bool hasKey(const std::string& key_name) const;
  // Gives the keyboard one more key for each pair of X key names, the first
  // typed alone and the second with Shift ({"eacute", "Eacute"},
  // {"dead_acute", "dead_diaeresis"}), on key codes that had nothing, as a
  // layout holding those characters would; keyDown and the rest then know
  // them by the first name. Kept until the helper goes. False when a name is
  // unknown or no key code is free.
  bool addKeys(const std::vector<std::pair<std::string, std::string>>& keys);

  // Moves the pointer to a pixel of the window (window coordinates).
  void moveTo(int x, int y);
  // Buttons 1 (left), 2 (middle), 3 (right).
  void buttonDown(int button);
  void buttonUp(int button);

  // Asks the window to close, as a window manager does when its close button
  // is pressed: a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW.
  void requestClose();

  // Waits until the server has handled everything sent, then a little longer so
  // that the window's own connection has received the resulting events.
  void settle(int milliseconds = 80);

 private:
  unsigned int keycodeOf(const std::string& key_name) const;

  void* p_display;  // Display*, kept opaque so that X's macros stay out of tests
  unsigned long window;
  std::set<unsigned int> held_keys;
  std::set<int> held_buttons;
  // The keys addKeys gave, by the name typed alone.
  std::map<std::string, unsigned int> added_keys;
};

}  // namespace zp_test

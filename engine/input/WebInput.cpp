/*
 * Turns the text messages that browser pages send to the web display's server into the engine's
 * keyboard, text and mouse events. Each pass, getInput polls the server and lets go of everything
 * held when the playing page changes. It then runs each message through apply, which checks it and
 * delivers it only for the player's page, and closes any page whose message apply rejects. Last
 * come PRESSED for each held button and KEY_DOWN for each held key. keys_down, buttons_down and
 * pointer carry the held state from pass to pass; apply and releaseAll change it, and isKeyDown
 * and isButtonDown read it.
 */
#include "input/WebInput.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <SFML/Window/Keyboard.hpp>

#include <zephel/core/LogManager.h>
#include <zephel/core/utf8.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventText.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/input/InputManager.h>
#include "graphics/WebDisplay.h"
#include "net/WebServer.h"

namespace zp {

namespace {

// One row of the name table; the table is scanned in order and the first equal name wins, so
// "Enter" and "NumpadEnter" both give SFML's Enter.
struct NamedKey {
  const char* code;
  sf::Keyboard::Key key;
};

// The browser's names of the keys that have an SFML key; letters, digits,
// F keys and the keypad's digits are worked out.
const NamedKey NAMED_KEYS[] = {
    {"Escape", sf::Keyboard::Escape},          {"ControlLeft", sf::Keyboard::LControl},
    {"ShiftLeft", sf::Keyboard::LShift},       {"AltLeft", sf::Keyboard::LAlt},
    {"MetaLeft", sf::Keyboard::LSystem},       {"ControlRight", sf::Keyboard::RControl},
    {"ShiftRight", sf::Keyboard::RShift},      {"AltRight", sf::Keyboard::RAlt},
    {"MetaRight", sf::Keyboard::RSystem},      {"ContextMenu", sf::Keyboard::Menu},
    {"BracketLeft", sf::Keyboard::LBracket},   {"BracketRight", sf::Keyboard::RBracket},
    {"Semicolon", sf::Keyboard::Semicolon},    {"Comma", sf::Keyboard::Comma},
    {"Period", sf::Keyboard::Period},          {"Quote", sf::Keyboard::Quote},
    {"Slash", sf::Keyboard::Slash},            {"Backslash", sf::Keyboard::Backslash},
    {"Backquote", sf::Keyboard::Tilde},        {"Equal", sf::Keyboard::Equal},
    {"Minus", sf::Keyboard::Hyphen},           {"Space", sf::Keyboard::Space},
    {"Enter", sf::Keyboard::Enter},            {"NumpadEnter", sf::Keyboard::Enter},
    {"Backspace", sf::Keyboard::Backspace},    {"Tab", sf::Keyboard::Tab},
    {"PageUp", sf::Keyboard::PageUp},          {"PageDown", sf::Keyboard::PageDown},
    {"End", sf::Keyboard::End},                {"Home", sf::Keyboard::Home},
    {"Insert", sf::Keyboard::Insert},          {"Delete", sf::Keyboard::Delete},
    {"NumpadAdd", sf::Keyboard::Add},          {"NumpadSubtract", sf::Keyboard::Subtract},
    {"NumpadMultiply", sf::Keyboard::Multiply}, {"NumpadDivide", sf::Keyboard::Divide},
    {"ArrowLeft", sf::Keyboard::Left},         {"ArrowRight", sf::Keyboard::Right},
    {"ArrowUp", sf::Keyboard::Up},             {"ArrowDown", sf::Keyboard::Down},
    {"Pause", sf::Keyboard::Pause},
};

// Pattern forms are tried before the table; their arithmetic relies on SFML's A to Z, Num0 to
// Num9, Numpad0 to Numpad9 and F1 to F15 each being consecutive, so "KeyD" gives A + 3.
sf::Keyboard::Key sfmlKey(const std::string& code) {
  if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<sf::Keyboard::Key>(sf::Keyboard::A + (code[3] - 'A'));
  if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 && code[5] >= '0' && code[5] <= '9')
    return static_cast<sf::Keyboard::Key>(sf::Keyboard::Num0 + (code[5] - '0'));
  if (code.size() == 7 && code.compare(0, 6, "Numpad") == 0 && code[6] >= '0' && code[6] <= '9')
    return static_cast<sf::Keyboard::Key>(sf::Keyboard::Numpad0 + (code[6] - '0'));
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
    const int f = std::atoi(code.c_str() + 1);
    // The round trip through to_string rejects leading zeros and trailing text: "F05" reads as 5
    // but "5" differs from "05", and "F1x" reads as 1 but "1" differs from "1x"; "F16" is out of
    // range.
    if (f >= 1 && f <= 15 && std::to_string(f) == code.substr(1))
      return static_cast<sf::Keyboard::Key>(sf::Keyboard::F1 + (f - 1));
  }
  for (const NamedKey& named : NAMED_KEYS) {
    if (code == named.code) return named.key;
  }
  // Anything else becomes Unknown, which toEngineKey turns into Keyboard::UNDEFINED_KEY.
  return sf::Keyboard::Unknown;
}

// A key code as pages send it: letters and digits, at most 32.
bool isCodeName(const std::string& code) {
  // An empty code, one longer than 32, or one holding any character but an ASCII letter or digit
  // fails, so apply returns false and the page is closed.
  if (code.empty() || code.size() > 32) return false;
  return std::all_of(code.begin(), code.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// A coordinate as pages send it: an optional minus, up to 6 digits, and up to
// 3 decimals.
bool parseCoordinate(const std::string& text, float& value) {
  size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') i++, digits++;
  // Accepted: "300", "-12.5", "-0"; rejected: "1.", ".5", "+1", "1e3", "1234567", and "-" alone.
  if (digits == 0 || digits > 6) return false;
  if (i < text.size()) {
    if (text[i] != '.') return false;
    i++;
    size_t decimals = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') i++, decimals++;
    if (decimals == 0 || decimals > 3 || i != text.size()) return false;
  }
  // strtof runs only once the whole text has been checked, so it reads every character, and no
  // value is larger in size than 999999.999.
  value = std::strtof(text.c_str(), nullptr);
  return true;
}

// The words of a message split at single spaces.
std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  size_t start = 0;
  // Every space splits, so "mm  1" gives "mm", "" and "1", and a trailing space gives a trailing
  // empty word; an empty text gives one empty word, so words[0] always exists.
  while (start <= text.size()) {
    const size_t space = text.find(' ', start);
    words.push_back(text.substr(start, space == std::string::npos ? std::string::npos : space - start));
    if (space == std::string::npos) break;
    start = space + 1;
  }
  return words;
}

// Null when the display backend is not a WebDisplay; getInput then reads and delivers nothing.
WebServer* serverOf() {
  WebDisplay* p_web = dynamic_cast<WebDisplay*>(DisplayManager::getInstance().getBackend());
  return p_web != nullptr ? &p_web->getServer() : nullptr;
}

}  // namespace

// Nothing is held and player starts at 0; the first pass whose server reports another player
// releases nothing and takes that player.
WebInput::WebInput() : keys_down(), buttons_down{false, false, false}, pointer(), player(0) {}

// Goes through the input manager's translation of SFML key events, with only the code set, so a
// browser code gives the engine key that the window's key of that name gives.
int WebInput::toEngineKey(const std::string& code) {
  const sf::Keyboard::Key key = sfmlKey(code);
  if (key == sf::Keyboard::Unknown) return Keyboard::UNDEFINED_KEY;
  sf::Event::KeyEvent event{};
  event.code = key;
  return InputManager::getInstance().toEventKeyboard(event).getKey();
}

// A message is checked in full before deliver is consulted, so the other pages' messages face the
// same rules and the same closing as the player's.
bool WebInput::apply(const std::string& text, bool deliver, InputManager& manager) {
  const std::vector<std::string> words = wordsOf(text);
  const std::string& type = words[0];
  if ((type == "kd" || type == "ku") && words.size() == 2 && isCodeName(words[1])) {
    if (!deliver) return true;
    const int key = toEngineKey(words[1]);
    // A well-formed code without an engine key is logged and accepted, so the page stays open.
    if (key == Keyboard::UNDEFINED_KEY) {
      LogManager::getInstance().writeLog(15, "WebInput::getInput(): No engine key for '%s'.", words[1].c_str());
      return true;
    }
    const auto held = std::find(keys_down.begin(), keys_down.end(), key);
    EventKeyboard event;
    event.setKey(key);
    if (type == "kd") {
      // A repeated "kd" for a held key delivers KEY_PRESSED again but keeps the key in keys_down
      // only once.
      if (held == keys_down.end()) keys_down.push_back(key);
      event.setKeyboardAction(Keyboard::KEY_PRESSED);
    } else {
      if (held == keys_down.end()) return true;  // a release of a key pressed before this page played
      keys_down.erase(held);
      event.setKeyboardAction(Keyboard::KEY_RELEASED);
    }
    manager.deliver(&event);
    return true;
  }
  // "t " then the UTF-8 of exactly one character, read from the text rather than from the words,
  // so "t  " is a typed space; bad UTF-8 or more than one code point returns false, and a control
  // character is accepted but delivered as nothing.
  if (type == "t" && text.size() > 2) {
    std::u32string code_points;
    size_t bad = 0;
    if (!decodeUtf8(text.substr(2), code_points, bad) || code_points.size() != 1) return false;
    if (deliver && EventText::isText(code_points[0])) {
      EventText event(code_points[0]);
      manager.deliver(&event);
    }
    return true;
  }
  // "mm X Y" moves the pointer; "md B X Y" and "mu B X Y" press and release button B at X, Y.
  const bool move = type == "mm" && words.size() == 3;
  const bool button = (type == "md" || type == "mu") && words.size() == 4;
  if (move || button) {
    float x = 0.0f;
    float y = 0.0f;
    const size_t first = move ? 1 : 2;
    if (!parseCoordinate(words[first], x) || !parseCoordinate(words[first + 1], y)) return false;
    int which = 0;
    if (button) {
      if (words[1].size() != 1 || words[1][0] < '0' || words[1][0] > '2') return false;
      which = words[1][0] - '0';
    }
    if (!deliver) return true;
    const Vector at(x, y);
    // An exact comparison with the last position: "mm" always delivers MOVED, while "md" or "mu"
    // at a new position delivers MOVED before its own handling.
    const bool moved = !(at.getX() == pointer.getX() && at.getY() == pointer.getY());
    pointer = at;
    if (move || moved) {
      EventMouse event;
      event.setMouseAction(Mouse::MOVED);
      event.setMouseButton(Mouse::UNDEFINED_MOUSE_BUTTON);
      event.setMousePosition(at);
      manager.deliver(&event);
    }
    if (button) {
      // The page's 0, 1, 2 are left, middle, right.
      const Mouse::Button engine_button = which == 0 ? Mouse::LEFT : which == 1 ? Mouse::MIDDLE : Mouse::RIGHT;
      // buttons_down is ordered left, right, middle, as getInput and isButtonDown read it, whereas
      // the page's order is left, middle, right: page 1 goes to index 2, page 2 to index 1.
      const int index = which == 0 ? 0 : which == 1 ? 2 : 1;
      if (type == "md") {
        buttons_down[index] = true;
        EventMouse event;
        event.setMouseAction(Mouse::CLICKED);
        event.setMouseButton(engine_button);
        event.setMousePosition(at);
        manager.deliver(&event);
      } else {
        // A release delivers no event; it only ends the button's PRESSED reports.
        buttons_down[index] = false;
      }
    }
    return true;
  }
  // Every other form, "t" alone included, is rejected.
  return false;
}

// Keys get KEY_RELEASED in the order they were pressed; buttons are dropped without events, and
// the pointer position is kept.
void WebInput::releaseAll(InputManager& manager) {
  for (int key : keys_down) {
    EventKeyboard event;
    event.setKey(key);
    event.setKeyboardAction(Keyboard::KEY_RELEASED);
    manager.deliver(&event);
  }
  keys_down.clear();
  std::fill(buttons_down, buttons_down + 3, false);
}

void WebInput::getInput(InputManager& manager) {
  WebServer* p_server = serverOf();
  if (p_server == nullptr) return;
  p_server->poll();
  // The release comes before this pass's messages, so the new player's first presses are not let
  // go at once.
  if (p_server->getPlayer() != player) {
    // A new player starts with nothing held; the old one's keys are let go.
    releaseAll(manager);
    player = p_server->getPlayer();
  }
  for (const WebServer::Message& message : p_server->takeMessages()) {
    // Messages from other pages, or not marked as the player's, are only checked.
    const bool from_player = message.player && message.page == player;
    if (!apply(message.text, from_player, manager))
      p_server->close(message.page, "unknown message '" + WebServer::printable(message.text, 24) + "'");
  }
  // One event is reused for each held button, in the order left, right, middle, at the position of
  // the last mouse message.
  EventMouse held;
  held.setMouseAction(Mouse::PRESSED);
  held.setMousePosition(pointer);
  const Mouse::Button buttons[3] = {Mouse::LEFT, Mouse::RIGHT, Mouse::MIDDLE};
  for (int i = 0; i < 3; i++) {
    if (!buttons_down[i]) continue;
    held.setMouseButton(buttons[i]);
    manager.deliver(&held);
  }
  // KEY_DOWN follows in press order on every pass, from a key's "kd" to its "ku" or a change of
  // player.
  for (int key : keys_down) {
    EventKeyboard event;
    event.setKeyboardAction(Keyboard::KEY_DOWN);
    event.setKey(key);
    manager.deliver(&event);
  }
}

bool WebInput::isKeyDown(int key) const { return std::find(keys_down.begin(), keys_down.end(), key) != keys_down.end(); }

bool WebInput::isButtonDown(int button) const {
  if (button == Mouse::LEFT) return buttons_down[0];
  if (button == Mouse::RIGHT) return buttons_down[1];
  if (button == Mouse::MIDDLE) return buttons_down[2];
  return false;
}

}  // namespace zp

/*
 * Turns what a curses terminal reports into the engine's keyboard, text and mouse events,
 * following what the window's input delivers. getInput drains the pending codes into reports and
 * handles resizes itself. deliver turns one pass's reports into events: releases for keys gone
 * since the last pass, then presses, text and mouse events in arrival order, then held buttons and
 * held keys. The terminal sends no key-up, so a key counts as down for a pass only when its code
 * arrived in that pass. keys_down and previous_keys carry this between passes, drop empties the
 * queue without events, and reset clears all held state.
 */
#include "input/TerminalInput.h"

#include <algorithm>

#include <zephel/core/LogManager.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventText.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/input/InputManager.h>
#include "platform/terminal.h"

// The curses header defines macros that clash with ordinary names; it comes
// last, and only here.
#include <curses.h>

namespace {

// One of the library's key codes has the name of an engine keyboard action.
constexpr int CURSES_KEY_DOWN = KEY_DOWN;
#undef KEY_DOWN

}  // namespace

namespace zp {

namespace {

// The keys whose held state is reported each pass, in the order the window's
// held-key scan reports them.
const int HELD_ORDER[] = {
    Keyboard::UPARROW,     Keyboard::DOWNARROW,
    Keyboard::LEFTARROW,   Keyboard::RIGHTARROW,
    Keyboard::SPACE,       Keyboard::RETURN,
    Keyboard::TAB,         Keyboard::ESCAPE,
    Keyboard::PAUSE,       Keyboard::MINUS,
    Keyboard::PLUS,        Keyboard::TILDE,
    Keyboard::PERIOD,      Keyboard::COMMA,
    Keyboard::SLASH,       Keyboard::EQUAL,
    Keyboard::BACKSLASH,   Keyboard::MULTIPLY,
    Keyboard::QUOTE,       Keyboard::SEMICOLON,
    Keyboard::LEFTCONTROL, Keyboard::RIGHTCONTROL,
    Keyboard::LEFTSHIFT,   Keyboard::RIGHTSHIFT,
    Keyboard::F1,          Keyboard::F2,
    Keyboard::F3,          Keyboard::F4,
    Keyboard::F5,          Keyboard::F6,
    Keyboard::F7,          Keyboard::F8,
    Keyboard::F9,          Keyboard::F10,
    Keyboard::A,           Keyboard::B,
    Keyboard::C,           Keyboard::D,
    Keyboard::E,           Keyboard::F,
    Keyboard::G,           Keyboard::H,
    Keyboard::I,           Keyboard::J,
    Keyboard::K,           Keyboard::L,
    Keyboard::M,           Keyboard::N,
    Keyboard::O,           Keyboard::P,
    Keyboard::Q,           Keyboard::R,
    Keyboard::S,           Keyboard::T,
    Keyboard::U,           Keyboard::V,
    Keyboard::W,           Keyboard::X,
    Keyboard::Y,           Keyboard::Z,
    Keyboard::NUM1,        Keyboard::NUM2,
    Keyboard::NUM3,        Keyboard::NUM4,
    Keyboard::NUM5,        Keyboard::NUM6,
    Keyboard::NUM7,        Keyboard::NUM8,
    Keyboard::NUM9,        Keyboard::NUM0,
    Keyboard::BACKSPACE,
};

// The library's bits for a button's press and release, by engine button.
struct ButtonBits {
  // The engine button, then the library's masks for its press, its release and any single, double
  // or triple click that arrives as one report.
  int button;
  unsigned long pressed;
  unsigned long released;
  unsigned long clicked;
};
// Walked left, right, middle, so within one report a later entry's click bit names the click over
// an earlier one's.
const ButtonBits BUTTON_BITS[] = {
    {Mouse::LEFT, BUTTON1_PRESSED, BUTTON1_RELEASED, BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON1_TRIPLE_CLICKED},
    {Mouse::RIGHT, BUTTON3_PRESSED, BUTTON3_RELEASED,
     BUTTON3_CLICKED | BUTTON3_DOUBLE_CLICKED | BUTTON3_TRIPLE_CLICKED},
    {Mouse::MIDDLE, BUTTON2_PRESSED, BUTTON2_RELEASED,
     BUTTON2_CLICKED | BUTTON2_DOUBLE_CLICKED | BUTTON2_TRIPLE_CLICKED},
};

bool contains(const std::vector<int>& keys, int key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

}  // namespace

TerminalInput::TerminalInput() : buttons_down{false, false, false}, pointer(), pointer_known(false) {}

// Letters map case-insensitively by offset from A, so 'c' and 'C' both give Keyboard::A + 2;
// digits and F1 to F12 likewise rely on consecutive engine keys. Unmatched codes, including the -1
// that reportOf gives wide characters, return UNDEFINED_KEY.
int TerminalInput::toEngineKey(int code) {
  if (code >= 'a' && code <= 'z') return Keyboard::A + (code - 'a');
  if (code >= 'A' && code <= 'Z') return Keyboard::A + (code - 'A');
  if (code >= '1' && code <= '9') return Keyboard::NUM1 + (code - '1');
  if (code >= KEY_F(1) && code <= KEY_F(12)) return Keyboard::F1 + (code - KEY_F(1));
  switch (code) {
    case '0':
      return Keyboard::NUM0;
    case ' ':
      return Keyboard::SPACE;
    case '\r':
    case '\n':
    case KEY_ENTER:
      return Keyboard::RETURN;
    case 27:
      return Keyboard::ESCAPE;
    case '\t':
    case KEY_BTAB:
      return Keyboard::TAB;
    // The library's backspace key and both the delete and backspace control characters count as
    // backspace.
    case KEY_BACKSPACE:
    case 127:
    case 8:
      return Keyboard::BACKSPACE;
    case KEY_LEFT:
      return Keyboard::LEFTARROW;
    case KEY_RIGHT:
      return Keyboard::RIGHTARROW;
    case KEY_UP:
      return Keyboard::UPARROW;
    case CURSES_KEY_DOWN:
      return Keyboard::DOWNARROW;
    case '-':
      return Keyboard::MINUS;
    case '+':
      return Keyboard::PLUS;
    case '*':
      return Keyboard::MULTIPLY;
    case '`':
    case '~':
      return Keyboard::TILDE;
    case '.':
      return Keyboard::PERIOD;
    case ',':
      return Keyboard::COMMA;
    case '/':
      return Keyboard::SLASH;
    case '=':
      return Keyboard::EQUAL;
    case '\\':
      return Keyboard::BACKSLASH;
    case '\'':
      return Keyboard::QUOTE;
    case ';':
      return Keyboard::SEMICOLON;
    default:
      return Keyboard::UNDEFINED_KEY;
  }
}

// A library key code is kept with no text. A character keeps its code for toEngineKey and also
// carries its code point as text when EventText accepts it, so typing 'a' yields both a press of A
// and the text 'a'.
TerminalInput::Report TerminalInput::reportOf(int code, bool character) {
  Report report = {false, code, 0, 0, 0};
  if (!character) return report;
  const char32_t code_point = static_cast<char32_t>(code);
  // Past ASCII a character's value may equal a KEY_ code: it names no key.
  if (code_point >= 0x80) report.code = -1;
  if (EventText::isText(code_point)) report.text = code_point;
  return report;
}

// Reads until terminalReadKey returns -1. A resize gives no report, and a mouse code whose details
// cannot be read is skipped.
void TerminalInput::getInput(InputManager& manager) {
  reports.clear();
  bool character = false;
  for (int code = platform::terminalReadKey(&character); code != -1;
       code = platform::terminalReadKey(&character)) {
    if (!character && code == KEY_RESIZE) {
      DisplayManager::getInstance().updateTerminalSize();
      continue;
    }
    Report report = reportOf(code, character);
    if (!character && code == KEY_MOUSE) {
      if (!platform::terminalReadMouse(report.x, report.y, report.state)) continue;
      report.mouse = true;
    }
    reports.push_back(report);
  }
  deliver(reports, manager);
}

// Delivers nothing, but resizes are still applied and mouse details are read so that none stay
// queued. Held keys and buttons are left as they were.
void TerminalInput::drop() {
  bool character = false;
  for (int code = platform::terminalReadKey(&character); code != -1;
       code = platform::terminalReadKey(&character)) {
    if (character) continue;
    if (code == KEY_RESIZE) {
      DisplayManager::getInstance().updateTerminalSize();
    } else if (code == KEY_MOUSE) {
      int x = 0;
      int y = 0;
      unsigned long state = 0;
      platform::terminalReadMouse(x, y, state);
    }
  }
}

// The previous pass's keys move to previous_keys, and keys_down becomes this pass's distinct
// engine keys. Example: A seen in passes 1 and 2 but not in 3 gets its KEY_RELEASED at the start
// of pass 3.
void TerminalInput::deliver(const std::vector<Report>& pass_reports, InputManager& manager) {
  previous_keys.swap(keys_down);
  keys_down.clear();
  for (const Report& report : pass_reports) {
    if (report.mouse) continue;
    const int key = toEngineKey(report.code);
    if (key != Keyboard::UNDEFINED_KEY && !contains(keys_down, key)) keys_down.push_back(key);
  }

  for (int key : previous_keys) {
    if (contains(keys_down, key)) continue;
    EventKeyboard released;
    released.setKey(key);
    released.setKeyboardAction(Keyboard::KEY_RELEASED);
    manager.deliver(&released);
  }

  // A key report may give both a press and a text event; one that gives neither is logged at level
  // 15.
  for (const Report& report : pass_reports) {
    if (!report.mouse) {
      const int key = toEngineKey(report.code);
      if (key != Keyboard::UNDEFINED_KEY) {
        EventKeyboard pressed;
        pressed.setKey(key);
        pressed.setKeyboardAction(Keyboard::KEY_PRESSED);
        manager.deliver(&pressed);
      } else if (report.text == 0) {
        LogManager::getInstance().writeLog(15, "TerminalInput::deliver(): Terminal code %d has no engine key.",
                                           report.code);
      }
      if (report.text != 0) {
        EventText typed(report.text);
        manager.deliver(&typed);
      }
      continue;
    }

    const Vector position(static_cast<float>(report.x), static_cast<float>(report.y));
    // A press or release at a new place moves the pointer there first, as the
    // window's pointer gets there before its button changes.
    if (!pointer_known || !(position == pointer)) {
      pointer = position;
      pointer_known = true;
      EventMouse moved;
      moved.setMouseAction(Mouse::MOVED);
      moved.setMouseButton(Mouse::UNDEFINED_MOUSE_BUTTON);
      moved.setMousePosition(pointer);
      manager.deliver(&moved);
    }
    // Pressed bits set the held state, clicked bits mark a click without holding, and released
    // bits clear the hold; one report may carry several.
    int clicked = Mouse::UNDEFINED_MOUSE_BUTTON;
    bool went_down = false;
    for (const ButtonBits& bits : BUTTON_BITS) {
      if (report.state & bits.pressed) {
        buttons_down[bits.button] = true;
        went_down = true;
        // A left or middle press needs no name here: being held now, it is named after the loop.
        if (bits.button == Mouse::RIGHT) clicked = Mouse::RIGHT;
      }
      // Example: a single left click with nothing held names LEFT through its clicked bit and
      // leaves no button held, so one CLICKED event follows and no PRESSED event.
      if (report.state & bits.clicked) {
        went_down = true;
        if (bits.button == Mouse::RIGHT) clicked = Mouse::RIGHT;
        if (bits.button == Mouse::LEFT) clicked = Mouse::LEFT;
        if (bits.button == Mouse::MIDDLE) clicked = Mouse::MIDDLE;
      }
      if (report.state & bits.released) buttons_down[bits.button] = false;
    }
    if (went_down) {
      // As in the window, a held left button, then a held middle one, name
      // the click whatever button made it.
      if (buttons_down[Mouse::LEFT]) clicked = Mouse::LEFT;
      if (buttons_down[Mouse::MIDDLE]) clicked = Mouse::MIDDLE;
      EventMouse click;
      click.setMouseAction(Mouse::CLICKED);
      click.setMouseButton(clicked);
      click.setMousePosition(pointer);
      manager.deliver(&click);
    }
  }

  // Held buttons are reported at the last known pointer in the order left, right, middle.
  EventMouse held;
  held.setMouseAction(Mouse::PRESSED);
  held.setMousePosition(pointer);
  const int held_order[] = {Mouse::LEFT, Mouse::RIGHT, Mouse::MIDDLE};
  for (int button : held_order) {
    if (!buttons_down[button]) continue;
    held.setMouseButton(button);
    manager.deliver(&held);
  }

  // Held keys come last, in HELD_ORDER rather than arrival order. A held key outside that list
  // gets no KEY_DOWN event, though isKeyDown still reports it.
  for (int key : HELD_ORDER) {
    if (!contains(keys_down, key)) continue;
    EventKeyboard down;
    down.setKey(key);
    down.setKeyboardAction(Keyboard::KEY_DOWN);
    manager.deliver(&down);
  }
}

bool TerminalInput::isKeyDown(int key) const { return contains(keys_down, key); }

// Only LEFT through MIDDLE are read; any other button is false.
bool TerminalInput::isButtonDown(int button) const {
  return button >= Mouse::LEFT && button <= Mouse::MIDDLE && buttons_down[button];
}

// With the pointer forgotten, the next mouse report always produces a MOVED event first.
void TerminalInput::reset() {
  keys_down.clear();
  previous_keys.clear();
  reports.clear();
  buttons_down[0] = buttons_down[1] = buttons_down[2] = false;
  pointer = Vector();
  pointer_known = false;
}

}  // namespace zp

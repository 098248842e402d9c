/*
 * Records input events as plain InputRecord values so tests can compare them with expected ones.
 * keyRecord, mouseRecord and textRecord build the expected side. The recorder's eventHandler fills
 * the same fields from whichever event type arrives. operator<< prints records so that gtest
 * failures are readable. take() hands over what has arrived so far and clears it, so a test can
 * check one batch at a time.
 */
#include "InputRecorder.h"

#include <cstdio>

#include <zephel/events/Event.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventText.h>

namespace zp_test {

namespace {

// Any value outside the three known actions prints as UNDEFINED instead of a number.
const char* keyboardActionName(int action) {
  switch (action) {
    case zp::Keyboard::KEY_PRESSED:
      return "KEY_PRESSED";
    case zp::Keyboard::KEY_RELEASED:
      return "KEY_RELEASED";
    case zp::Keyboard::KEY_DOWN:
      return "KEY_DOWN";
    default:
      return "UNDEFINED";
  }
}

const char* mouseActionName(int action) {
  switch (action) {
    case zp::Mouse::CLICKED:
      return "CLICKED";
    case zp::Mouse::PRESSED:
      return "PRESSED";
    case zp::Mouse::MOVED:
      return "MOVED";
    default:
      return "UNDEFINED";
  }
}

}  // namespace

// All five fields are compared, so a built record must leave unused fields at their defaults, just
// as eventHandler does.
bool InputRecord::operator==(const InputRecord& other) const {
  return type == other.type && action == other.action && code == other.code && position == other.position &&
         text == other.text;
}

// Position and text keep their defaults, as a recorded keyboard event leaves them.
InputRecord keyRecord(int action, int key) {
  InputRecord r;
  r.type = zp::KEYBOARD_EVENT;
  r.action = action;
  r.code = key;
  return r;
}

InputRecord mouseRecord(int action, int button, zp::Vector position) {
  InputRecord r;
  r.type = zp::MSE_EVENT;
  r.action = action;
  r.code = button;
  r.position = position;
  return r;
}

// action stays -1, matching eventHandler, which sets no action for text events.
InputRecord textRecord(char32_t code_point, const std::string& utf8) {
  InputRecord r;
  r.type = zp::TEXT_EVENT;
  r.code = static_cast<int>(code_point);
  r.text = utf8;
  return r;
}

// The format is chosen by the type label; any other type prints as the label alone.
std::ostream& operator<<(std::ostream& out, const InputRecord& record) {
  if (record.type == zp::KEYBOARD_EVENT)
    return out << "key(" << keyboardActionName(record.action) << ", " << record.code << ")";
  if (record.type == zp::MSE_EVENT)
    return out << "mouse(" << mouseActionName(record.action) << ", " << record.code << ", " << record.position.getX()
               << ", " << record.position.getY() << ")";
  if (record.type == zp::TEXT_EVENT) {
    char name[16];
    // Pads to at least four hex digits: code 233 prints as U+00E9.
    std::snprintf(name, sizeof(name), "U+%04X", static_cast<unsigned>(record.code));
    return out << "text(" << name << ", " << record.text << ")";
  }
  return out << record.type;
}

// Without with_text, text events never reach eventHandler, so none is recorded.
InputRecorder::InputRecorder(bool with_text) {
  setType("InputRecorder");
  registerInterest(zp::KEYBOARD_EVENT);
  registerInterest(zp::MSE_EVENT);
  if (with_text) registerInterest(zp::TEXT_EVENT);
}

int InputRecorder::eventHandler(const zp::Event* p_event) {
  InputRecord r;
  r.type = p_event->getType();
  // Each cast is tried in turn. An event of none of the three types is still recorded with its
  // type, action -1 and code -1.
  if (const auto* p_key = dynamic_cast<const zp::EventKeyboard*>(p_event)) {
    r.action = p_key->getKeyboardAction();
    r.code = p_key->getKey();
  } else if (const auto* p_mouse = dynamic_cast<const zp::EventMouse*>(p_event)) {
    r.action = p_mouse->getMouseAction();
    r.code = p_mouse->getMouseButton();
    r.position = p_mouse->getMousePosition();
  } else if (const auto* p_text = dynamic_cast<const zp::EventText*>(p_event)) {
    r.code = static_cast<int>(p_text->getCodePoint());
    r.text = p_text->getText();
  }
  // Every event is recorded, and 1 reports it handled.
  received.push_back(r);
  return 1;
}

std::vector<InputRecord> InputRecorder::take() {
  std::vector<InputRecord> result;
  // The swap leaves received empty for the next batch.
  result.swap(received);
  return result;
}

}  // namespace zp_test

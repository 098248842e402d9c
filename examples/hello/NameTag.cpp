/*
 * Keeps the name as UTF-32 code points, so each typed character is one element. Text events append
 * one only while its columns still fit NAME_COLUMNS. A Backspace press drops the last one. Drawing
 * encodes the name to UTF-8 and adds an underscore as a cursor.
 */
#include "NameTag.h"

#include "Room.h"

NameTag::NameTag() {
  setType("NameTag");
  setSolidness(zp::SPECTRAL);
  // It sits on the row just below the room's bottom wall, at the room's left edge, and is SPECTRAL
  // so it stops nothing.
  setPosition(zp::Vector(static_cast<float>(ROOM_LEFT), static_cast<float>(ROOM_BOTTOM + 1)));
  registerInterest(zp::TEXT_EVENT);
  registerInterest(zp::KEYBOARD_EVENT);
}

int NameTag::eventHandler(const zp::Event* p_event) {
  if (p_event->getType() == zp::TEXT_EVENT) {
    const char32_t typed = dynamic_cast<const zp::EventText*>(p_event)->getCodePoint();
    // A wide character (CJK, say) takes two cells of the line.
    if (zp::columnsOf(name) + zp::columnsOf(typed) <= NAME_COLUMNS) name += typed;
    return 1;
  }
  if (p_event->getType() == zp::KEYBOARD_EVENT) {
    const auto* p_keyboard = dynamic_cast<const zp::EventKeyboard*>(p_event);
    // Only the press counts, not a held repeat, and pop_back removes one whole code point.
    if (p_keyboard->getKey() == zp::Keyboard::BACKSPACE &&
        p_keyboard->getKeyboardAction() == zp::Keyboard::KEY_PRESSED && !name.empty())
      name.pop_back();
    return 1;
  }
  return 0;
}

int NameTag::draw() {
  return zp::DisplayManager::getInstance().drawText(getPosition(), "Name: " + getName() + "_", zp::ALIGN_LEFT,
                                                    zp::WHITE);
}

std::string NameTag::getName() const { return zp::encodeUtf8(name); }

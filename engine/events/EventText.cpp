/*
 * Holds one typed character as a code point and as its UTF-8 text. setCodePoint updates both
 * together, so they always agree. isText decides whether a code point is worth sending as text at
 * all.
 */
#include <zephel/events/EventText.h>

#include <zephel/core/utf8.h>

namespace zp {

EventText::EventText() : code_point(0), text() { setType(TEXT_EVENT); }

EventText::EventText(char32_t new_code_point) : EventText() { setCodePoint(new_code_point); }

void EventText::setCodePoint(char32_t new_code_point) {
  code_point = new_code_point;
  text = encodeUtf8(new_code_point);
}

char32_t EventText::getCodePoint() const { return code_point; }

const std::string& EventText::getText() const { return text; }

// Refuses control characters below 0x20, 0x7F to 0x9F, surrogates and anything past 0x10FFFF. For
// example, 0x0D gives false and 0x41 gives true.
bool EventText::isText(char32_t candidate) {
  if (candidate < 0x20 || (candidate >= 0x7F && candidate <= 0x9F)) return false;
  if (candidate >= 0xD800 && candidate <= 0xDFFF) return false;
  return candidate <= 0x10FFFF;
}

}  // namespace zp

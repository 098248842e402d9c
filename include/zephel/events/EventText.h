/// \class zp::EventText
/// A character typed: one code point, as the keyboard layout, Shift, dead
/// keys or the terminal made it, with its UTF-8. Sent by the input manager to
/// the objects registered for "zp-text", besides the key events of the same
/// keys. Only printable text comes this way: Enter, Tab, Backspace, Escape and
/// other control characters stay key events alone.
///
/// \code
/// int NameField::eventHandler(const zp::Event* p_event) {
///   if (p_event->getType() != zp::TEXT_EVENT) return 0;
///   name += static_cast<const zp::EventText*>(p_event)->getText();
///   return 1;
/// }
/// \endcode
#pragma once

#include <string>

#include <zephel/core/Event.h>

namespace zp {

/// The label of EventText.
inline constexpr const char* TEXT_EVENT = "zp-text";

class EventText : public Event {
 public:
  /// No character: code point 0, empty text.
  EventText();
  /// The character code_point (see setCodePoint).
  explicit EventText(char32_t code_point);

  /// Sets the character typed, and its UTF-8 with it (U+FFFD's for a
  /// surrogate or a value past U+10FFFF, which name no character).
  void setCodePoint(char32_t new_code_point);
  /// The character typed, a Unicode code point.
  char32_t getCodePoint() const;
  /// The character typed as UTF-8: one to four bytes; empty for an event
  /// whose character was never set.
  const std::string& getText() const;

  /// Whether a code point is text that can be typed: neither a control
  /// character (U+0000 to U+001F, U+007F to U+009F), nor a surrogate, nor past
  /// U+10FFFF. The input manager sends only these.
  static bool isText(char32_t code_point);

 private:
  char32_t code_point;
  std::string text;
};

}  // namespace zp

// A game object that records every keyboard and mouse event it receives, for
// tests of the input manager, and the text events too when asked. It
// registers for those labels on construction.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <zephel/world/Object.h>
#include <zephel/world/Vector.h>

namespace zp_test {

// One keyboard, mouse or text event as received. For keyboard events `code`
// is the key; for mouse events it is the button; for text events the code
// point, whose UTF-8 is `text`.
struct InputRecord {
  std::string type;
  int action = -1;
  int code = -1;
  zp::Vector position;  // mouse events only
  std::string text;     // text events only

  bool operator==(const InputRecord& other) const;
};

InputRecord keyRecord(int action, int key);
InputRecord mouseRecord(int action, int button, zp::Vector position);
// The text event of a character, with its UTF-8 as given.
InputRecord textRecord(char32_t code_point, const std::string& utf8);

// Readable failures: "key(KEY_DOWN, 36)", "mouse(CLICKED, 0, 10.5, 3.5)",
// "text(U+00E9, é)".
std::ostream& operator<<(std::ostream& out, const InputRecord& record);

class InputRecorder : public zp::Object {
 public:
  explicit InputRecorder(bool with_text = false);
  int eventHandler(const zp::Event* p_event) override;

  std::vector<InputRecord> received;
  // Returns what was received so far and forgets it.
  std::vector<InputRecord> take();
};

}  // namespace zp_test

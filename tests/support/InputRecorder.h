// A game object that records every keyboard and mouse event it receives, for
// tests of the input manager. It registers for both labels on construction.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <zephel/world/Object.h>
#include <zephel/world/Vector.h>

namespace zp_test {

// One keyboard or mouse event as received. For keyboard events `code` is the
// key; for mouse events it is the button.
struct InputRecord {
  std::string type;
  int action = -1;
  int code = -1;
  zp::Vector position;  // mouse events only

  bool operator==(const InputRecord& other) const;
};

InputRecord keyRecord(int action, int key);
InputRecord mouseRecord(int action, int button, zp::Vector position);

// Readable failures: "key(KEY_DOWN, 36)", "mouse(CLICKED, 0, 10.5, 3.5)".
std::ostream& operator<<(std::ostream& out, const InputRecord& record);

class InputRecorder : public zp::Object {
 public:
  InputRecorder();
  int eventHandler(const zp::Event* p_event) override;

  std::vector<InputRecord> received;
  // Returns what was received so far and forgets it.
  std::vector<InputRecord> take();
};

}  // namespace zp_test

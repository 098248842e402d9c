// Addressed to the view objects whose view string equals its tag: adds its
// value to theirs, or replaces it.
#pragma once

#include <string>

#include <zephel/events/Event.h>

namespace zp {

inline constexpr const char* VIEW_EVENT = "zp-view";

class EventView : public Event {
 public:
  EventView();
  EventView(std::string init_tag, int init_value, bool init_delta);

  void setTag(std::string new_tag);
  std::string getTag() const;
  void setValue(int new_value);
  int getValue() const;
  void setDelta(bool new_delta);
  bool getDelta() const;

 private:
  std::string tag;
  int value;
  bool delta;
};

}  // namespace zp

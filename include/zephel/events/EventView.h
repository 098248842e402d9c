/// \class zp::EventView
/// Addressed to the view objects whose view string equals its tag: adds its
/// value to theirs, or replaces it.
///
/// \code
/// zp::EventView add_point("Score", 1, true);
/// zp::WorldManager::getInstance().onEvent(&add_point);  // every ViewObject "Score" counts one more
/// \endcode
#pragma once

#include <string>

#include <zephel/core/Event.h>

namespace zp {

/// The label of EventView.
inline constexpr const char* VIEW_EVENT = "zp-view";

class EventView : public Event {
 public:
  /// An empty tag, value 0, delta false.
  EventView();
  /// An event for the view objects whose view string is init_tag: with
  /// init_delta it adds init_value to theirs, without it sets theirs to it.
  EventView(std::string init_tag, int init_value, bool init_delta);

  /// Sets the tag.
  void setTag(std::string new_tag);
  /// The view string of the view objects addressed.
  std::string getTag() const;
  /// Sets the value.
  void setValue(int new_value);
  /// The value to add or to set.
  int getValue() const;
  /// Sets whether the value is added (true) or replaces (false).
  void setDelta(bool new_delta);
  /// True when the value is added, false when it replaces.
  bool getDelta() const;

 private:
  std::string tag;
  int value;
  bool delta;
};

}  // namespace zp

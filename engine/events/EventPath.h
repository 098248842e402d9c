// Sent by the path manager to the object whose search has ended, with the
// outcome code and the route.
#pragma once

#include <zephel/events/Event.h>
#include <zephel/world/Path.h>

namespace zp {

inline constexpr const char* PATH_EVENT = "zp-path";

class EventPath : public Event {
 public:
  // Result -1 until the producer sets it: no search outcome has that code.
  EventPath();
  EventPath(int init_result, Path init_path);

  void setResult(int new_result);
  int getResult() const;
  void setPath(Path new_path);
  Path getPath() const;

 private:
  int result;
  Path path;
};

}  // namespace zp

/// \class zp::EventPath
/// Sent by the path manager to the object whose search has ended, with the
/// outcome code and the route. Needs no registration: Object's own event
/// handler takes a found route and starts following it.
#pragma once

#include <zephel/core/Event.h>
#include <zephel/geometry/Path.h>

namespace zp {

/// The label of EventPath.
inline constexpr const char* PATH_EVENT = "zp-path";

/// Outcome of one search step, also the result carried by EventPath.
enum PathResult {
  PATH_FAILED = 0,     ///< No route: none exists, or the search could not run.
  PATH_SEARCHING = 1,  ///< The search goes on; never sent in an event.
  PATH_FOUND = 2,      ///< A route was found.
};

class EventPath : public Event {
 public:
  /// Result -1 until the producer sets it: no search outcome has that code.
  /// The path is empty.
  EventPath();
  /// An event with the outcome (a PathResult value) and the route.
  EventPath(int init_result, Path init_path);

  /// Sets the outcome, a PathResult value.
  void setResult(int new_result);
  /// The outcome: PATH_FOUND (2) with a route, PATH_FAILED (0) without.
  int getResult() const;
  /// Sets the route.
  void setPath(Path new_path);
  /// The route from the start cell to the goal cell, both included; empty
  /// when the search failed.
  Path getPath() const;

 private:
  int result;
  Path path;
};

}  // namespace zp

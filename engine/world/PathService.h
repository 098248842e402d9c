// What objects ask of path finding: a search started for them and ended, and
// the searches heading for an object that goes away. Path finding lies above
// the world; the path manager sets its own service as the program starts, so
// that objects reach it without knowing it. Internal to the engine.
#pragma once

#include <zephel/geometry/Vector.h>

namespace zp {

class Object;
class PathFind;

class PathService {
 public:
  virtual ~PathService() = default;
  /// A search from the seeker's cell to the goal's (following the target, if
  /// any, as it moves), under way from the next cycle of path finding; null,
  /// with the reason logged, when it cannot start. Path finding keeps the
  /// search; the seeker holds it only to end it.
  virtual PathFind* startSearch(Object* p_seeker, Vector goal, Object* p_target) = 0;
  /// Stops a search that startSearch gave and destroys it.
  virtual void endSearch(PathFind* p_search) = 0;
  /// Tells every search heading for the target that it is going away.
  virtual void removeTarget(const Object* p_target) = 0;

  /// The service in use; null when path finding is not part of the program.
  static PathService* get();
  /// Sets the service in use.
  static void set(PathService* p_service);
};

}  // namespace zp

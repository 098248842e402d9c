/*
 * Holds a path search's result code and route under the type PATH_EVENT. Routes are moved in on
 * construction and on setting, and copied out by getPath.
 */
#include <zephel/events/EventPath.h>

namespace zp {

EventPath::EventPath() : result(-1), path() { setType(PATH_EVENT); }

EventPath::EventPath(int init_result, Path init_path) : result(init_result), path(std::move(init_path)) {
  setType(PATH_EVENT);
}

void EventPath::setResult(int new_result) { result = new_result; }

int EventPath::getResult() const { return result; }

void EventPath::setPath(Path new_path) { path = std::move(new_path); }

// Returns a copy, so the receiver may advance its own Path without changing the event's.
Path EventPath::getPath() const { return path; }

}  // namespace zp

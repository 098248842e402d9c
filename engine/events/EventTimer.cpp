/*
 * Names which timer fired, under the type TIMER_EVENT. The name is moved in and copied out.
 */
#include <zephel/events/EventTimer.h>

#include <utility>

namespace zp {

EventTimer::EventTimer(std::string new_name) : name(std::move(new_name)) { setType(TIMER_EVENT); }

std::string EventTimer::getName() const { return name; }

}  // namespace zp

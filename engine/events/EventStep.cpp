/*
 * Carries the game loop's step count under the type STEP_EVENT. The count is 0 when none is given.
 */
#include <zephel/events/EventStep.h>

namespace zp {

EventStep::EventStep(int init_step_count) : step_count(init_step_count) { setType(STEP_EVENT); }

void EventStep::setStepCount(int new_step_count) { step_count = new_step_count; }

int EventStep::getStepCount() const { return step_count; }

}  // namespace zp

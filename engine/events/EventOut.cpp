/*
 * Carries no data: its OUT_EVENT type alone tells the receiver what happened.
 */
#include <zephel/events/EventOut.h>

namespace zp {

EventOut::EventOut() { setType(OUT_EVENT); }

}  // namespace zp

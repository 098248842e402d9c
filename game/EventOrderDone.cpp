/*
 * A plain holder of the order's result, -1 until setResult sets it.
 */
#include "EventOrderDone.h"

EventOrderDone::EventOrderDone() : result(-1) { setType(ORDER_DONE_EVENT); }

EventOrderDone::~EventOrderDone() = default;

int EventOrderDone::getResult() const { return result; }

void EventOrderDone::setResult(int new_result) { result = new_result; }

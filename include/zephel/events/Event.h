// Forwarding header: Event (the base of every event) lives in core/; this keeps games that
// include it from events/ building as before.
#pragma once

#include <zephel/core/Event.h>

// Forwarding header: Color (the named colours) lives in core/; this keeps games that
// include it from graphics/ building as before.
#pragma once

#include <zephel/core/Color.h>

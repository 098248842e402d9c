// Forwarding header: Box (an axis-aligned box) lives in geometry/, below the world; this
// keeps games that include it from world/ building as before.
#pragma once

#include <zephel/geometry/Box.h>

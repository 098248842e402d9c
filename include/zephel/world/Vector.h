// Forwarding header: Vector (a position or offset) lives in geometry/, below the world; this
// keeps games that include it from world/ building as before.
#pragma once

#include <zephel/geometry/Vector.h>

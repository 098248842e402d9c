// Forwarding header: Path (a route of positions) lives in geometry/, below the world; this
// keeps games that include it from world/ building as before.
#pragma once

#include <zephel/geometry/Path.h>

// Forwarding header: ViewObject (an object fixed to the window that shows a value)
// lives in world/; this keeps games that include it from graphics/ building as before.
#pragma once

#include <zephel/world/ViewObject.h>

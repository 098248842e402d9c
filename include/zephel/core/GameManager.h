// Forwarding header: GameManager (the game loop and the start and stop of every manager)
// lives in loop/; this keeps games that include it from core/ building as before.
#pragma once

#include <zephel/loop/GameManager.h>

// Registers the game's pictures and sounds with the resource manager under the
// labels the rest of the game looks them up by. Files are relative to the
// working directory; a file that fails to load is reported by the resource
// manager and the game goes on without it.
#pragma once

void loadGameSprites();
void loadGameSounds();

// Files that tests write into their temporary directory (tempDir(), see
// LogCapture.h): plain text, sprite files and sounds. Each returns the path.
#pragma once

#include <string>

namespace zp_test {

// The text as it stands, line ends untranslated.
std::string writeFile(const std::string& name, const std::string& text);
// A one-frame white sprite file of the given size, filled with 'x'.
std::string writeSprite(const std::string& name, int width, int height);
// A mono 16-bit PCM WAV of a quiet square wave, long enough by default to be
// still playing when a test looks at it.
std::string writeWav(const std::string& name, float seconds = 3);

}  // namespace zp_test

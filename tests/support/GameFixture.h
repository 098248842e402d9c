// A fixture for the game's tests: headless configuration, the log going to a
// temporary file (see LogCapture), and the display, resource and world managers
// started. Every sprite and sound label of the game is loaded from small files
// written here, so the tests control the picture sizes: cursors 1 x 1, items
// 3 x 2, bins 11 x 5, screens 20 x 5; sounds last two seconds, so they are
// still playing when a test looks.
#pragma once

#include <string>

#include <zephel/core/ObjectList.h>
#include "LogCapture.h"

namespace zp {
class Object;
}

namespace zp_test {

class GameFixture : public LogCapture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One pass of the loop without input or pacing: the step event, the world's
  // update and its drawing. Step counts start at 1.
  void step(int passes = 1);
  // Delivers a key press to the objects registered for the keyboard.
  void pressKey(int key);

  // The active and inactive objects of a type.
  zp::ObjectList objectsOfType(const std::string& type) const;
  int countOfType(const std::string& type) const;
  // The first object of a type, or null.
  zp::Object* firstOfType(const std::string& type) const;

  // Whether the sound or music of this label is playing now.
  bool soundPlaying(const std::string& label) const;
  bool musicPlaying(const std::string& label) const;
  // Stops every game sound, so a test sees only what it causes.
  void stopSounds() const;

  int step_count = 1;
};

}  // namespace zp_test

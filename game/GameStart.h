// The title screen and the switch between menu and play: P builds a new play
// field, Q ends the program. Inactive while a game runs. The program entry
// creates the one instance; the world manager owns it.
#pragma once

#include <zephel/graphics/ViewObject.h>

namespace zp {
class Music;
}

class GameStart : public zp::ViewObject {
 public:
  GameStart();
  ~GameStart() override;

  int eventHandler(const zp::Event* p_event) override;
  // Only the picture: the view string, value and border are not shown.
  int draw() override;

  // The main music, null when it did not load; the resource manager owns it.
  zp::Music* getMusic() const;

 private:
  void start();

  zp::Music* p_music;
};

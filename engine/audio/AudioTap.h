// Where a sound or music also goes when it plays: a display that shows the
// game somewhere else (a browser page) plays the same file there. The audio
// classes tell the one listener what they do; without one, nothing happens.
// Internal to the engine.
#pragma once

#include <functional>
#include <string>

namespace zp {

class AudioTap {
 public:
  enum Action { SOUND_PLAY, SOUND_STOP, MUSIC_PLAY, MUSIC_PAUSE, MUSIC_STOP };
  /// What was done, to which file (as loaded), and whether it loops.
  using Listener = std::function<void(Action action, const std::string& file, bool loop)>;

  /// Takes the listener (an empty one removes it).
  static void setListener(Listener listener);
  /// Tells the listener, if any. Files never loaded (empty) are not told.
  static void tell(Action action, const std::string& file, bool loop);

 private:
  static Listener& listener();
};

}  // namespace zp

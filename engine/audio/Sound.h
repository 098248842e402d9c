// A short sound effect decoded into memory, with a label for lookup. The
// resource manager owns every Sound in a fixed array; callers keep pointers.
#pragma once

#include <memory>
#include <string>

#include <SFML/Audio.hpp>

namespace zp {

class Sound {
 public:
  Sound();
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // 0 when the file was decoded; on failure -1 and the player keeps what it had.
  // Without an audio device the file is decoded and checked the same way, but
  // nothing is kept: the sound stays silent.
  int load(std::string filename);

  void setLabel(std::string new_label);
  std::string getLabel() const;

  void play(bool loop);
  void stop();

  // What the player is doing and whether it loops; the state is the player's own.
  // A sound without a player (never loaded, or no audio device) is stopped.
  sf::SoundSource::Status getStatus() const;
  bool getLoop() const;

 private:
  // Made at the first load on a machine with an audio device: each one is an
  // audio-library object whose every call fails without a device.
  std::unique_ptr<sf::Sound> p_sound;
  std::unique_ptr<sf::SoundBuffer> p_sound_buffer;
  std::string label;
};

}  // namespace zp

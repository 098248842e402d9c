// A short sound effect decoded into memory, with a label for lookup. The
// resource manager owns every Sound in a fixed array; callers keep pointers.
#pragma once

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
  int load(std::string filename);

  void setLabel(std::string new_label);
  std::string getLabel() const;

  void play(bool loop);
  void stop();

  // What the player is doing and whether it loops; the state is the player's own.
  sf::SoundSource::Status getStatus() const;
  bool getLoop() const;

 private:
  sf::Sound sound;
  sf::SoundBuffer sound_buffer;
  std::string label;
};

}  // namespace zp

// A long piece of music streamed from its file while it plays, with a label
// for lookup. The resource manager owns every Music in a fixed array.
#pragma once

#include <memory>
#include <string>

#include <SFML/Audio.hpp>

namespace zp {

class Music {
 public:
  Music();
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  // Opens the file for streaming: 0, or -1 when it cannot be opened or decoded.
  // The file stays open until the object is destroyed or loads another.
  // Without an audio device the file is only checked the same way: the music
  // stays silent.
  int load(std::string filename);

  void setLabel(std::string new_label);
  std::string getLabel() const;

  void play(bool loop);
  void pause();
  void stop();

  // What the stream is doing and whether it loops; the state is the stream's own.
  // A music without a stream (never loaded, or no audio device) is stopped.
  sf::SoundSource::Status getStatus() const;
  bool getLoop() const;

 private:
  // Made at the first load on a machine with an audio device: a stream is an
  // audio-library object whose every call fails without a device, and its
  // thread would spin on the failures.
  std::unique_ptr<sf::Music> p_music;
  std::string label;
};

}  // namespace zp

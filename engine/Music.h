// A long piece of music streamed from its file while it plays, with a label
// for lookup. The resource manager owns every Music in a fixed array.
#pragma once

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
  int load(std::string filename);

  void setLabel(std::string new_label);
  std::string getLabel() const;

  void play(bool loop);
  void pause();
  void stop();

  // What the stream is doing and whether it loops; the state is the stream's own.
  sf::SoundSource::Status getStatus() const;
  bool getLoop() const;

 private:
  sf::Music music;
  std::string label;
};

}  // namespace zp

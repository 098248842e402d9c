/// \class zp::Sound
/// A short sound effect decoded into memory, with a label for lookup. The
/// resource manager owns every Sound in a fixed array; callers keep pointers.
///
/// \code
/// zp::ResourceManager::getInstance().loadSound("sounds/coin.wav", "coin");
/// zp::Sound* p_sound = zp::ResourceManager::getInstance().getSound("coin");
/// if (p_sound != nullptr) p_sound->play(false);
/// \endcode
#pragma once

#include <memory>
#include <string>

#include <SFML/Audio.hpp>

namespace zp {

class Sound {
 public:
  /// Nothing loaded, labelled "[Undefined]".
  Sound();
  /// Detaches the samples from the player before either goes.
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  /// Decodes the file into memory: 0 when the file was decoded; on failure -1
  /// and the player keeps what it had (SFML's reason reaches the log as an
  /// "sf::err(): " line; the resource manager writes the error).
  /// Without an audio device the file is decoded and checked the same way, but
  /// nothing is kept: the sound stays silent.
  int load(std::string filename);

  /// Sets the lookup name.
  void setLabel(std::string new_label);
  /// The lookup name; "[Undefined]" until set.
  std::string getLabel() const;

  /// Starts the sound, looping or not: a paused one resumes, a playing one
  /// restarts. Writes the level-5 line
  /// "Sound::play(): Playing sound.", also when there is nothing to play.
  void play(bool loop);
  /// Stops the sound; no log line.
  void stop();

  /// What the player is doing; the state is the player's own.
  /// A sound without a player (never loaded, or no audio device) is stopped.
  sf::SoundSource::Status getStatus() const;
  /// Whether the sound loops; false without a player.
  bool getLoop() const;

 private:
  // Made at the first load on a machine with an audio device: each one is an
  // audio-library object whose every call fails without a device.
  std::unique_ptr<sf::Sound> p_sound;
  std::unique_ptr<sf::SoundBuffer> p_sound_buffer;
  std::string label;
  // The file last loaded, for a display that plays it elsewhere too.
  std::string file;
};

}  // namespace zp

/// \class zp::Music
/// A long piece of music streamed from its file while it plays, with a label
/// for lookup. The resource manager owns every Music in a fixed array; callers
/// keep pointers.
///
/// \code
/// zp::ResourceManager& resource_manager = zp::ResourceManager::getInstance();
/// resource_manager.loadMusic("sounds/start-music.wav", "start music");
/// zp::Music* p_music = resource_manager.getMusic("start music");
/// if (p_music != nullptr) p_music->play(true);  // loops until paused or stopped
/// \endcode
#pragma once

#include <memory>
#include <string>

#include <SFML/Audio.hpp>

namespace zp {

class Music {
 public:
  /// No stream yet, labelled "[Undefined]".
  Music();
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  /// Opens the file for streaming: 0, or -1 when it cannot be opened or decoded
  /// (SFML's reason reaches the log as an "sf::err(): " line; the resource
  /// manager writes the error). The file stays open until the object is
  /// destroyed or loads another. Without an audio device the file is only
  /// checked the same way: the music stays silent.
  int load(std::string filename);

  /// Sets the lookup name.
  void setLabel(std::string new_label);
  /// The lookup name; "[Undefined]" until set.
  std::string getLabel() const;

  /// Starts the stream, looping or not: a paused one resumes, a playing one
  /// restarts. Writes the level-5 line
  /// "Music::play(): Playing music.", also when there is nothing to play.
  void play(bool loop);
  /// Pauses the stream where it is. Writes the level-5 line "Music::pause(): Pausing music.".
  void pause();
  /// Stops the stream and rewinds it. Writes the level-5 line "Music::stop(): Stopping music.".
  void stop();

  /// What the stream is doing; the state is the stream's own.
  /// A music without a stream (never loaded, or no audio device) is stopped.
  sf::SoundSource::Status getStatus() const;
  /// Whether the stream loops; false without a stream.
  bool getLoop() const;

 private:
  // Made at the first load on a machine with an audio device: a stream is an
  // audio-library object whose every call fails without a device, and its
  // thread would spin on the failures.
  std::unique_ptr<sf::Music> p_music;
  std::string label;
  // The file last loaded, for a display that plays it elsewhere too.
  std::string file;
};

}  // namespace zp

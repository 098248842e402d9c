/*
 * Wraps a stream that exists only on machines with an audio device. Play, pause and stop tell the
 * tap first, then act on the stream if there is one.
 */
#include <zephel/audio/Music.h>

#include <SFML/Audio/InputSoundFile.hpp>

#include <zephel/audio/AudioDevice.h>
#include <zephel/core/LogManager.h>
#include "audio/AudioTap.h"

namespace zp {

Music::Music() : label("[Undefined]") {}

int Music::load(std::string filename) {
  // With no device, the file is only opened to check it, and no stream is made, so later calls
  // skip local playback.
  if (!AudioDevice::isAvailable()) {
    sf::InputSoundFile probe;
    if (!probe.openFromFile(filename)) return -1;
    file = filename;
    return 0;
  }
  if (!p_music) p_music = std::make_unique<sf::Music>();
  if (!p_music->openFromFile(filename)) return -1;
  file = filename;
  return 0;
}

void Music::setLabel(std::string new_label) { label = new_label; }

std::string Music::getLabel() const { return label; }

void Music::play(bool loop) {
  LogManager::getInstance().writeLog(5, "Music::play(): Playing music.");
  // Told before the stream check, so the listener hears the music even when nothing plays locally.
  AudioTap::tell(AudioTap::MUSIC_PLAY, file, loop);
  if (!p_music) return;
  p_music->play();
  p_music->setLoop(loop);
}

void Music::pause() {
  LogManager::getInstance().writeLog(5, "Music::pause(): Pausing music.");
  AudioTap::tell(AudioTap::MUSIC_PAUSE, file, false);
  if (p_music) p_music->pause();
}

void Music::stop() {
  LogManager::getInstance().writeLog(5, "Music::stop(): Stopping music.");
  AudioTap::tell(AudioTap::MUSIC_STOP, file, false);
  if (p_music) p_music->stop();
}

sf::SoundSource::Status Music::getStatus() const { return p_music ? p_music->getStatus() : sf::SoundSource::Stopped; }

bool Music::getLoop() const { return p_music && p_music->getLoop(); }

}  // namespace zp

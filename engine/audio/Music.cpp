#include <zephel/audio/Music.h>

#include <SFML/Audio/InputSoundFile.hpp>

#include <zephel/audio/AudioDevice.h>
#include <zephel/core/LogManager.h>

namespace zp {

Music::Music() : label("[Undefined]") {}

int Music::load(std::string filename) {
  if (!AudioDevice::isAvailable()) {
    sf::InputSoundFile file;
    return file.openFromFile(filename) ? 0 : -1;
  }
  if (!p_music) p_music = std::make_unique<sf::Music>();
  return p_music->openFromFile(filename) ? 0 : -1;
}

void Music::setLabel(std::string new_label) { label = new_label; }

std::string Music::getLabel() const { return label; }

void Music::play(bool loop) {
  LogManager::getInstance().writeLog(5, "Music::play(): Playing music.");
  if (!p_music) return;
  p_music->play();
  p_music->setLoop(loop);
}

void Music::pause() {
  LogManager::getInstance().writeLog(5, "Music::pause(): Pausing music.");
  if (p_music) p_music->pause();
}

void Music::stop() {
  LogManager::getInstance().writeLog(5, "Music::stop(): Stopping music.");
  if (p_music) p_music->stop();
}

sf::SoundSource::Status Music::getStatus() const { return p_music ? p_music->getStatus() : sf::SoundSource::Stopped; }

bool Music::getLoop() const { return p_music && p_music->getLoop(); }

}  // namespace zp

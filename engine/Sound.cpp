#include "Sound.h"

#include "LogManager.h"

namespace zp {

Sound::Sound() : label("[Undefined]") {}

Sound::~Sound() {
  // The buffer is declared after the player, so it would go first: detach it
  // while the player still exists.
  sound.resetBuffer();
}

int Sound::load(std::string filename) {
  if (!sound_buffer.loadFromFile(filename)) return -1;
  sound.setBuffer(sound_buffer);
  return 0;
}

void Sound::setLabel(std::string new_label) { label = new_label; }

std::string Sound::getLabel() const { return label; }

void Sound::play(bool loop) {
  LogManager::getInstance().writeLog(5, "Sound::play(): Playing sound.");
  sound.play();
  sound.setLoop(loop);
}

void Sound::stop() { sound.stop(); }

sf::SoundSource::Status Sound::getStatus() const { return sound.getStatus(); }

bool Sound::getLoop() const { return sound.getLoop(); }

}  // namespace zp

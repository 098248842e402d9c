#include <zephel/audio/Sound.h>

#include <algorithm>
#include <vector>

#include <SFML/Audio/InputSoundFile.hpp>

#include <zephel/audio/AudioDevice.h>
#include <zephel/core/LogManager.h>
#include "audio/AudioTap.h"

namespace zp {

namespace {

// Whether a buffer could be filled from the file: it opens, has samples at a
// rate, in a channel layout the audio library plays, and decodes to the end.
// The checks of loading into a buffer, done without the audio device.
bool decodes(const std::string& filename) {
  sf::InputSoundFile file;
  if (!file.openFromFile(filename)) return false;
  const unsigned int channels = file.getChannelCount();
  const bool playable_layout = channels == 1 || channels == 2 || channels == 4 || (channels >= 6 && channels <= 8);
  if (!playable_layout || file.getSampleRate() == 0 || file.getSampleCount() == 0) return false;
  std::vector<sf::Int16> chunk(8192);
  for (sf::Uint64 left = file.getSampleCount(); left > 0;) {
    const sf::Uint64 read = file.read(chunk.data(), std::min<sf::Uint64>(left, chunk.size()));
    if (read == 0) return false;
    left -= read;
  }
  return true;
}

}  // namespace

Sound::Sound() : label("[Undefined]") {}

Sound::~Sound() {
  // The buffer is declared after the player, so it would go first: detach it
  // while the player still exists.
  if (p_sound) p_sound->resetBuffer();
}

int Sound::load(std::string filename) {
  if (!AudioDevice::isAvailable()) {
    if (!decodes(filename)) return -1;
    file = filename;
    return 0;
  }
  if (!p_sound_buffer) p_sound_buffer = std::make_unique<sf::SoundBuffer>();
  if (!p_sound_buffer->loadFromFile(filename)) return -1;
  if (!p_sound) p_sound = std::make_unique<sf::Sound>();
  p_sound->setBuffer(*p_sound_buffer);
  file = filename;
  return 0;
}

void Sound::setLabel(std::string new_label) { label = new_label; }

std::string Sound::getLabel() const { return label; }

void Sound::play(bool loop) {
  LogManager::getInstance().writeLog(5, "Sound::play(): Playing sound.");
  AudioTap::tell(AudioTap::SOUND_PLAY, file, loop);
  if (!p_sound) return;
  p_sound->play();
  p_sound->setLoop(loop);
}

void Sound::stop() {
  AudioTap::tell(AudioTap::SOUND_STOP, file, false);
  if (p_sound) p_sound->stop();
}

sf::SoundSource::Status Sound::getStatus() const { return p_sound ? p_sound->getStatus() : sf::SoundSource::Stopped; }

bool Sound::getLoop() const { return p_sound && p_sound->getLoop(); }

}  // namespace zp

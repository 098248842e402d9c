/*
 * Wraps a streamed sf::Music with a label. Play, pause and stop each write a log line at level 5,
 * then pass the call to the stream.
 */
#include "Music.h"

#include "LogManager.h"

namespace zp {

Music::Music() : label("[Undefined]") {}

int Music::load(std::string filename) { return music.openFromFile(filename) ? 0 : -1; }

void Music::setLabel(std::string new_label) { label = new_label; }

std::string Music::getLabel() const { return label; }

void Music::play(bool loop) {
  LogManager::getInstance().writeLog(5, "Music::play(): Playing music.");
  music.play();
  // Looping is set on the stream after play starts. getLoop reads this same flag back from the
  // stream.
  music.setLoop(loop);
}

void Music::pause() {
  LogManager::getInstance().writeLog(5, "Music::pause(): Pausing music.");
  music.pause();
}

void Music::stop() {
  LogManager::getInstance().writeLog(5, "Music::stop(): Stopping music.");
  music.stop();
}

sf::SoundSource::Status Music::getStatus() const { return music.getStatus(); }

bool Music::getLoop() const { return music.getLoop(); }

}  // namespace zp

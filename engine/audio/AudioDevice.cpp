#include <zephel/audio/AudioDevice.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include <AL/alc.h>

#include <zephel/core/LogManager.h>
#include "platform/platform.h"

namespace zp {

namespace {

enum class Probed { NOT_YET, AVAILABLE, MISSING };
Probed probed = Probed::NOT_YET;

// Most lines of the sound system's chatter kept for the log; a machine without
// a card prints a handful.
constexpr int MAX_NOISE_LINES = 20;

// Opens the default device and a context on it, as the media library will,
// then closes both again.
bool deviceOpens() {
  ALCdevice* p_device = alcOpenDevice(nullptr);
  if (p_device == nullptr) return false;
  ALCcontext* p_context = alcCreateContext(p_device, nullptr);
  if (p_context != nullptr) alcDestroyContext(p_context);
  alcCloseDevice(p_device);
  return p_context != nullptr;
}

}  // namespace

void AudioDevice::probe() {
  if (probed != Probed::NOT_YET) return;
  // The audio library and the sound system below it print their complaints
  // straight to the standard error stream: keep them off the terminal.
  std::string noise;
  bool opens = false;
  platform::runWithStandardErrorCaptured([&opens] { opens = deviceOpens(); }, noise, 65536);
  probed = opens ? Probed::AVAILABLE : Probed::MISSING;

  LogManager& log_manager = LogManager::getInstance();
  std::set<std::string> seen;
  std::istringstream lines(noise);
  std::string line;
  while (std::getline(lines, line) && static_cast<int>(seen.size()) < MAX_NOISE_LINES) {
    if (line.find_first_not_of(" \t\r") == std::string::npos || !seen.insert(line).second) continue;
    log_manager.writeLog("AudioDevice::probe(): %s", line.c_str());
  }
  if (probed == Probed::MISSING)
    log_manager.writeLog("AudioDevice::probe(): Warning! No audio device could be opened: sound and music are off.");
}

bool AudioDevice::isAvailable() {
  probe();
  return probed == Probed::AVAILABLE;
}

}  // namespace zp

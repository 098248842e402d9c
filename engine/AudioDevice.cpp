#include "AudioDevice.h"

#include <unistd.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include <AL/alc.h>

#include "LogManager.h"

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

// Runs the device test with the standard error stream going to a temporary
// file, where the audio library and the sound system below it write their
// complaints directly; returns the test's answer and what they wrote.
bool deviceOpensQuietly(std::string& noise) {
  std::fflush(stderr);
  FILE* p_capture = std::tmpfile();
  const int saved = p_capture != nullptr ? dup(2) : -1;
  if (saved < 0 || dup2(fileno(p_capture), 2) < 0) {
    if (saved >= 0) close(saved);
    if (p_capture != nullptr) std::fclose(p_capture);
    return deviceOpens();
  }
  const bool opens = deviceOpens();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::rewind(p_capture);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p_capture)) > 0 && noise.size() < 65536) noise.append(buffer, n);
  std::fclose(p_capture);
  return opens;
}

}  // namespace

void AudioDevice::probe() {
  if (probed != Probed::NOT_YET) return;
  std::string noise;
  probed = deviceOpensQuietly(noise) ? Probed::AVAILABLE : Probed::MISSING;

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

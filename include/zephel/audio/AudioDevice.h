/// \class zp::AudioDevice
/// Finds out once whether an audio device opens. Without one, sounds and music
/// still load but stay silent, and nothing calls into the audio library, whose
/// every call would fail and complain. Not instantiated: the answer is the
/// process's own. The game manager probes at start-up.
#pragma once

namespace zp {

class AudioDevice {
 public:
  AudioDevice() = delete;

  /// Tries to open the default device, unless that was done before. What the
  /// audio library and the sound system print while trying goes to the log as
  /// "AudioDevice::probe(): <line>", each distinct line once, not to the
  /// terminal; a device that does not open writes
  /// "AudioDevice::probe(): Warning! No audio device could be opened: sound and music are off.".
  static void probe();

  /// Whether a device opened; probes first if nobody has yet.
  static bool isAvailable();
};

}  // namespace zp

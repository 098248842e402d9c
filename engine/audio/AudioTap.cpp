/*
 * Keeps the one listener in a function-local static, made on first use, and forwards each action
 * to it only when one is set.
 */
#include "audio/AudioTap.h"

#include <utility>

namespace zp {

AudioTap::Listener& AudioTap::listener() {
  static Listener instance;
  return instance;
}

void AudioTap::setListener(Listener new_listener) { listener() = std::move(new_listener); }

void AudioTap::tell(Action action, const std::string& file, bool loop) {
  if (file.empty() || !listener()) return;
  listener()(action, file, loop);
}

}  // namespace zp

// Reloads the sprite files and the configuration file that change while the
// game runs (the configuration's "reload"). The game manager owns one from
// start-up to shut-down while reloading is on, and steps it once a pass.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/filewatch.h"

namespace zp {

class Reloader {
 public:
  // Watches the configuration file at once, and each sprite file as the
  // resource manager loads it. use_inotify false polls modification times.
  explicit Reloader(bool use_inotify = true);

  // Whether changes come from inotify rather than polling.
  bool usesInotify() const;
  // Once a pass, never waiting: watches the sprite files loaded since the
  // last pass, takes the changes the watcher has, and reloads each changed
  // file once it has been quiet for QUIET_MICROSECONDS, so that an editor's
  // save in several writes is read once, whole. True when the frame time
  // changed.
  bool step();

  // How long a changed file must stay untouched before it is read.
  static constexpr int32_t QUIET_MICROSECONDS = 100000;

 private:
  // Reads one quiet file again: the configuration, or every sprite loaded
  // from it. True when the frame time changed.
  bool reload(const std::string& path);
  void reloadSprites(const std::string& path);

  platform::FileWatcher watcher;
  std::string config_file;
  // How many of the resource manager's sprites are watched.
  int sprites_watched;
  // The files changed and not read yet, with when each last changed.
  std::map<std::string, int32_t> pending;
};

}  // namespace zp

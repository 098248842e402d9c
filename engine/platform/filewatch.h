// Tells which of a few files changed on disk, for reloading them while the
// game runs. The game manager owns one while reloading is on.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zp {
namespace platform {

class FileWatcher {
 public:
  // With use_inotify false the watcher polls from the start, as it does
  // where the kernel's notification cannot be had; tests use it so.
  explicit FileWatcher(bool use_inotify = true);
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  // Whether changes come from inotify (false: modification times polled).
  bool usesInotify() const;
  // Starts watching path, as given, whether or not the file exists now. Its
  // folder is watched rather than the file, so that a file removed and put
  // back, or replaced by a rename as editors save, is still followed. A file
  // whose folder cannot be watched is polled. Watching a path twice is once.
  void watch(const std::string& path);
  // Whether a file is at path now (stat() finds it).
  static bool exists(const std::string& path);
  // Whether path is watched.
  bool isWatched(const std::string& path) const;
  // Appends every watched path touched since the last call, each once, in no
  // particular order. Never waits: pending notifications are read until none
  // is left.
  void takeChanges(std::vector<std::string>& changed);

 private:
  // What stat() said of a polled file: a change of any of these is a change.
  struct Stamp {
    bool exists = false;
    long long modified_ns = 0;
    long long changed_ns = 0;
    long long size = 0;
    unsigned long long inode = 0;
  };
  static Stamp stampOf(const std::string& path);
  // Moves the paths of a folder whose watch the kernel dropped (the folder
  // itself removed or moved) to polling.
  void pollFolder(int folder_watch);

  int inotify_fd;
  // Per folder watch: the file names in it that are watched, and their paths.
  std::map<int, std::map<std::string, std::string>> folders;
  std::map<std::string, Stamp> polled;
  std::vector<std::string> all_paths;
};

}  // namespace platform
}  // namespace zp

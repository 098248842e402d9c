#include "platform/filewatch.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zp {
namespace platform {

namespace {

// Whatever an editor does to a file in a watched folder: writes in place,
// truncates, saves to a temporary file renamed over it, removes it and writes
// it again, or touches it. The folder going away is seen by its own events.
constexpr uint32_t FOLDER_EVENTS = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                   IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

void splitPath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

}  // namespace

FileWatcher::FileWatcher(bool use_inotify) : inotify_fd(-1) {
  // inotify tells of a change as it happens, for nothing while nothing
  // changes. Where it cannot be had (a kernel without it, or the user's
  // limit of instances reached) every watched file's modification time,
  // size and inode are polled, a stat() per file and pass.
  if (use_inotify) inotify_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

FileWatcher::~FileWatcher() {
  if (inotify_fd >= 0) close(inotify_fd);
}

bool FileWatcher::usesInotify() const { return inotify_fd >= 0; }

bool FileWatcher::exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

bool FileWatcher::isWatched(const std::string& path) const {
  return std::find(all_paths.begin(), all_paths.end(), path) != all_paths.end();
}

void FileWatcher::watch(const std::string& path) {
  if (path.empty() || isWatched(path)) return;
  all_paths.push_back(path);
  std::string folder;
  std::string name;
  splitPath(path, folder, name);
  if (inotify_fd >= 0 && !name.empty()) {
    // The same folder, however named, gives the same watch.
    const int folder_watch = inotify_add_watch(inotify_fd, folder.c_str(), FOLDER_EVENTS);
    if (folder_watch >= 0) {
      folders[folder_watch][name] = path;
      return;
    }
  }
  polled[path] = stampOf(path);
}

FileWatcher::Stamp FileWatcher::stampOf(const std::string& path) {
  Stamp stamp;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return stamp;
  stamp.exists = true;
  stamp.modified_ns = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
  stamp.changed_ns = static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec;
  stamp.size = static_cast<long long>(info.st_size);
  stamp.inode = static_cast<unsigned long long>(info.st_ino);
  return stamp;
}

void FileWatcher::pollFolder(int folder_watch) {
  const auto found = folders.find(folder_watch);
  if (found == folders.end()) return;
  // The stamp of a file that is gone, so that its coming back is a change.
  for (const auto& entry : found->second) polled[entry.second] = Stamp();
  folders.erase(found);
}

void FileWatcher::takeChanges(std::vector<std::string>& changed) {
  std::set<std::string> touched;
  if (inotify_fd >= 0) {
    alignas(struct inotify_event) char buffer[8192];
    for (;;) {
      const ssize_t length = read(inotify_fd, buffer, sizeof buffer);
      if (length < 0 && errno == EINTR) continue;
      if (length <= 0) break;
      for (ssize_t at = 0; at < length;) {
        const auto* p_event = reinterpret_cast<const struct inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + p_event->len);
        if ((p_event->mask & IN_Q_OVERFLOW) != 0) {
          // Events were lost: any file may have changed.
          touched.insert(all_paths.begin(), all_paths.end());
          continue;
        }
        const auto folder = folders.find(p_event->wd);
        if (folder == folders.end()) continue;
        if ((p_event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
          for (const auto& entry : folder->second) touched.insert(entry.second);
          if ((p_event->mask & IN_IGNORED) == 0) inotify_rm_watch(inotify_fd, p_event->wd);
          pollFolder(p_event->wd);
          continue;
        }
        if (p_event->len == 0) continue;
        const auto file = folder->second.find(p_event->name);
        if (file != folder->second.end()) touched.insert(file->second);
      }
    }
  }
  for (auto& entry : polled) {
    const Stamp now = stampOf(entry.first);
    const Stamp& before = entry.second;
    if (now.exists != before.exists || now.modified_ns != before.modified_ns || now.changed_ns != before.changed_ns ||
        now.size != before.size || now.inode != before.inode) {
      touched.insert(entry.first);
      entry.second = now;
    }
  }
  changed.insert(changed.end(), touched.begin(), touched.end());
}

}  // namespace platform
}  // namespace zp

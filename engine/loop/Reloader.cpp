/*
 * Reloads configuration and sprite files changed while the game runs, once each has stopped
 * changing. Each step first passes every sprite file to the watcher again whenever the resource
 * manager's sprite count has changed, then stamps each reported path in pending with the current
 * clock. Paths quiet for QUIET_MICROSECONDS are removed and reloaded. A configuration reload
 * applies the frame time, background colour and log level it reports as applied. A sprite reload
 * that changes the sprite's size also resizes each object whose box still matches the old
 * sprite-sized box.
 */
#include "loop/Reloader.h"

#include <string>
#include <utility>
#include <vector>

#include <zephel/core/Config.h>
#include <zephel/core/LogManager.h>
#include <zephel/core/LoopState.h>
#include <zephel/core/ObjectList.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/graphics/Animation.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/graphics/Sprite.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/Object.h>
#include <zephel/world/WorldManager.h>
#include "platform/platform.h"

namespace zp {

Reloader::Reloader(bool use_inotify)
    : watcher(use_inotify), config_file(Config::getInstance().getConfigFile()), sprites_watched(0), pending() {
  // A game without a configuration file may be given one while it runs.
  watcher.watch(config_file);
}

bool Reloader::usesInotify() const { return watcher.usesInotify(); }

bool Reloader::step() {
  ResourceManager& resource_manager = ResourceManager::getInstance();
  // Only a change in the count is noticed, and then every known sprite file is passed to watch,
  // not just the new ones.
  if (resource_manager.getSpriteCount() != sprites_watched) {
    for (const auto& sprite : resource_manager.getSpriteFiles()) watcher.watch(sprite.second);
    sprites_watched = resource_manager.getSpriteCount();
  }
  std::vector<std::string> changed;
  watcher.takeChanges(changed);
  const int32_t now = platform::clockMicroseconds();
  // A path that changes again gets a newer stamp, so its quiet wait restarts; a path listed twice
  // in changed is still one map entry.
  for (const std::string& path : changed) pending[path] = now;

  bool frame_time_changed = false;
  for (auto it = pending.begin(); it != pending.end();) {
    // Stamps wrap at 2^32 microseconds; their difference does not.
    const int32_t quiet = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(it->second));
    // For example, a stamp of 50000 and a now of 120000 give quiet 70000, under 100000, so the
    // path waits for a later pass.
    if (quiet < QUIET_MICROSECONDS) {
      ++it;
      continue;
    }
    // Copied before the erase, which invalidates the entry that it->first refers to.
    const std::string path = it->first;
    // Erased before reloading, so a reload that fails is tried again only after the file changes
    // again.
    it = pending.erase(it);
    if (reload(path)) frame_time_changed = true;
  }
  return frame_time_changed;
}

bool Reloader::reload(const std::string& path) {
  // Removed, or not yet put back: what it gave stays, and its coming back
  // is a change like any other.
  if (!platform::FileWatcher::exists(path)) {
    LogManager::getInstance().writeLog(
        "GameManager::run(): Warning! '%s' is gone; what it gave is kept until it is back.", path.c_str());
    return false;
  }
  bool frame_time_changed = false;
  if (path == config_file) {
    Config& config = Config::getInstance();
    std::vector<std::string> applied;
    // Nothing is applied when reloadConfig fails; otherwise only the keys it lists in applied are
    // pushed to the loop, display and log managers.
    if (config.reloadConfig(applied) == 0) {
      for (const std::string& key : applied) {
        if (key == "frame_time") {
          LoopState::getInstance().setFrameTime(config.getFrameTime());
          frame_time_changed = true;
        } else if (key == "window_background_color") {
          DisplayManager::getInstance().setBackgroundColor(config.getWindowBackground());
        } else if (key == "log_level") {
          LogManager::getInstance().setLogLevel(config.getLogLevel());
        }
      }
    }
  }
  // Runs for the configuration path too; it only acts on sprites loaded from this exact path.
  reloadSprites(path);
  return frame_time_changed;
}

void Reloader::reloadSprites(const std::string& path) {
  ResourceManager& resource_manager = ResourceManager::getInstance();
  // Several sprite labels may come from one file, and each of them is reloaded.
  for (const auto& sprite : resource_manager.getSpriteFiles()) {
    if (sprite.second != path) continue;
    Sprite* p_sprite = resource_manager.getSprite(sprite.first);
    if (p_sprite == nullptr) continue;
    // The size is read before the reload because the same Sprite object is reloaded in place, and
    // p_sprite is used afterwards.
    const int old_width = p_sprite->getWidth();
    const int old_height = p_sprite->getHeight();
    if (resource_manager.reloadSprite(sprite.first) != 0) continue;
    // Same size: boxes built from the old size still fit, so objects are left alone.
    if (p_sprite->getWidth() == old_width && p_sprite->getHeight() == old_height) continue;
    // An object whose box is the sprite's, as setSprite made it, takes the
    // new size; a box the game set itself stays.
    const Box old_box(Vector(static_cast<float>(old_width) * -0.5f, static_cast<float>(old_height) * -0.5f),
                      static_cast<float>(old_width), static_cast<float>(old_height));
    const ObjectList objects = WorldManager::getInstance().getAllObjects(true);
    for (ObjectListIterator li(&objects); !li.isDone(); li.next()) {
      Object* p_o = li.currentObject();
      const Animation animation = p_o->getAnimation();
      // For example, an old 8 by 4 sprite gives a box with corner (-4, -2) and size 8 by 4; only
      // boxes equal to that and drawn with this sprite take the animation's new box.
      if (animation.getSprite() == p_sprite && p_o->getBox() == old_box) p_o->setBox(animation.getBox());
    }
  }
}

}  // namespace zp

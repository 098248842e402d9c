#include <zephel/graphics/Animation.h>

#include <utility>

#include <zephel/core/LogManager.h>
#include <zephel/core/utility.h>
#include <zephel/core/utf8.h>
#include <zephel/graphics/Sprite.h>

namespace zp {

Animation::Animation()
    : p_sprite(nullptr), index(0), slowdown_count(0), name(), modified(true), sprite_change_count(0) {}

void Animation::setSprite(Sprite* p_new_sprite) {
  if (p_new_sprite != nullptr) {
    setName(p_new_sprite->getLabel());
  }
  p_sprite = p_new_sprite;
  sprite_change_count = p_new_sprite != nullptr ? p_new_sprite->getChangeCount() : 0;
  modified = true;
  index = 0;
}

Sprite* Animation::getSprite() const { return p_sprite; }

void Animation::setName(std::string new_name) {
  if (new_name != name) {
    name = std::move(new_name);
    modified = true;
  }
}

std::string Animation::getName() const { return name; }

void Animation::setIndex(int new_index) {
  if (new_index != index) {
    index = new_index;
    modified = true;
  }
}

int Animation::getIndex() const { return index; }

void Animation::setSlowdownCount(int new_slowdown_count) {
  if (new_slowdown_count != slowdown_count) {
    slowdown_count = new_slowdown_count;
    modified = true;
  }
}

int Animation::getSlowdownCount() const { return slowdown_count; }

bool Animation::isModified() const { return modified; }

int Animation::draw(Vector position) {
  if (p_sprite == nullptr) {
    return 0;
  }
  if (p_sprite->getChangeCount() != sprite_change_count) {
    // A frame out of range is drawn as nothing, kept so by setIndex's
    // callers; one that a reload left behind starts the new frames over.
    sprite_change_count = p_sprite->getChangeCount();
    if (index >= p_sprite->getFrameCount()) setIndex(0);
  }
  const int result = p_sprite->draw(index, position, p_sprite->getTransparencyCodePoint());
  if (slowdown_count == -1) {
    return result;
  }
  // The counters move even when drawing failed (headless), so time still passes.
  // Counted wide: a record may set either counter to the largest int.
  // Marked through the setters, so only a counter that really moves marks it:
  // a one-frame sprite that advances every draw stays where it is.
  const long long next_slowdown_count = static_cast<long long>(slowdown_count) + 1;
  if (next_slowdown_count >= p_sprite->getSlowdown()) {
    setSlowdownCount(0);
    const long long next_index = static_cast<long long>(index) + 1;
    setIndex(next_index >= p_sprite->getFrameCount() ? 0 : static_cast<int>(next_index));
  } else {
    setSlowdownCount(static_cast<int>(next_slowdown_count));
  }
  return result;
}

std::string Animation::serialize(std::string selection) {
  if (selection != "ALL" && !(selection.empty() && modified) && selection.find("ANIMATION,") == std::string::npos)
    return "";
  modified = false;
  return "sprite_name:" + escapeValue(name) + "," + "sprite_index:" + toString(index) + "," +
         "sprite_slowdown_count:" + toString(slowdown_count) + ",";
}

Sprite* (*Animation::p_sprite_lookup)(const std::string& label) = nullptr;

void Animation::setSpriteLookup(Sprite* (*lookup)(const std::string& label)) { p_sprite_lookup = lookup; }

int Animation::deserialize(std::string text) {
  LogManager& log_manager = LogManager::getInstance();
  match(text, "");

  std::string value = match("", "sprite_name");
  size_t bad_offset = 0;
  if (!value.empty()) value = unescapeValue(value);
  if (!value.empty() && !isUtf8(value, bad_offset)) {
    log_manager.writeLog("Animation::deserialize(): Warning! sprite_name is not UTF-8 at byte %zu. Ignored.",
                         bad_offset);
  } else if (!value.empty()) {
    log_manager.writeLog(20, "Animation::deserialize(): sprite_name is '%s'", value.c_str());
    Sprite* p_new_sprite = p_sprite_lookup != nullptr ? p_sprite_lookup(value) : nullptr;
    if (p_new_sprite != nullptr) {
      setSprite(p_new_sprite);
    } else {
      log_manager.writeLog("Animation::Match(): Sprite '%s' not found", value.c_str());
    }
    // The name is kept even for a sprite this side has not loaded.
    setName(value);
  }
  value = match("", "sprite_index");
  if (!value.empty()) {
    const int new_index = parseInt(value);
    log_manager.writeLog(20, "Animation::deserialize(): sprite_index is %d", new_index);
    setIndex(new_index);
  }
  value = match("", "sprite_slowdown_count");
  if (!value.empty()) {
    const int new_slowdown_count = parseInt(value);
    log_manager.writeLog(20, "Animation::deserialize(): sprite_slowdown_count is %d", new_slowdown_count);
    setSlowdownCount(new_slowdown_count);
  }
  return 0;
}

Box Animation::getBox() const {
  if (p_sprite == nullptr) {
    return Box(Vector(-0.5f, -0.5f), 0.99f, 0.99f);
  }
  const float w = static_cast<float>(p_sprite->getWidth());
  const float h = static_cast<float>(p_sprite->getHeight());
  return Box(Vector(w * -1.0f * 0.5f, h * -1.0f * 0.5f), w, h);
}

}  // namespace zp

/// \class zp::Animation
/// Which sprite an object shows, which frame is current and how long it has been
/// shown. Every object holds one by value; the sprite is not owned.
///
/// A sprite with slowdown s shows each frame for s draws, then the next one,
/// round and round; a slowdown count of -1 freezes it.
#pragma once

#include <string>

#include <zephel/geometry/Box.h>
#include <zephel/geometry/Vector.h>

namespace zp {

class Sprite;

class Animation {
 public:
  /// No sprite, frame 0, slowdown count 0, an empty name; marked changed.
  Animation();
  virtual ~Animation() = default;
  /// Copies the state; both copies point at the same sprite.
  Animation(const Animation&) = default;
  /// Copies the state; both copies point at the same sprite.
  Animation& operator=(const Animation&) = default;

  /// "sprite_name", "sprite_index" and "sprite_slowdown_count" as attribute
  /// text, when the selection is "ALL", or empty with the animation changed, or
  /// holds "ANIMATION,"; else an empty string. Writing clears the changed mark.
  /// The name is written as escapeValue writes it.
  virtual std::string serialize(std::string selection);
  /// Applies those three items when present: the sprite (looked up by its label)
  /// before the index, which the sprite change resets. Always 0. A sprite that
  /// the resource manager does not hold is logged as
  /// "Animation::Match(): Sprite '%s' not found" and the old sprite stays,
  /// but the name is taken all the same. A name that is not UTF-8 once
  /// unescaped is left out, with
  /// "Animation::deserialize(): Warning! sprite_name is not UTF-8 at byte %zu. Ignored.".
  virtual int deserialize(std::string text);
  /// How deserialize finds a sprite by its label: the resource manager sets
  /// its own lookup as the program starts; null finds none.
  static void setSpriteLookup(Sprite* (*lookup)(const std::string& label));

  /// Shows the sprite from frame 0 (null is stored too, keeping the old name);
  /// the slowdown counter is left as it is. The name becomes the sprite's label.
  void setSprite(Sprite* p_new_sprite);
  /// The sprite shown, or null; not owned.
  Sprite* getSprite() const;

  /// Sets the sprite's name as serialization writes it.
  void setName(std::string new_name);
  /// The label of the sprite last set, or the name last read.
  std::string getName() const;
  /// Sets the current frame; no range check (a frame out of range draws nothing).
  void setIndex(int new_index);
  /// The current frame.
  int getIndex() const;
  /// Sets how many draws the current frame has been shown for; -1 freezes the
  /// animation on its current frame.
  void setSlowdownCount(int new_slowdown_count);
  /// How many draws the current frame has been shown for, or -1 when frozen.
  int getSlowdownCount() const;

  /// Whether anything changed since the flag was last cleared by serialization.
  bool isModified() const;

  /// Draws the current frame centred on position (world cells), then advances
  /// the counters, also when drawing failed, so that time passes while headless.
  /// When the sprite was changed in place since the last draw (reloaded from
  /// its file, Sprite::takeFramesOf) and the current frame is past its new
  /// frame count, the animation first goes back to frame 0.
  /// 0, or -1 when a character could not be drawn; 0 without a sprite.
  int draw(Vector position);

  /// The sprite's extent relative to the owner's position, centred on it;
  /// without a sprite a box just under one cell.
  Box getBox() const;

 private:
  static Sprite* (*p_sprite_lookup)(const std::string& label);
  Sprite* p_sprite;
  int index;
  int slowdown_count;
  std::string name;
  bool modified;
  // The sprite's change count when this animation last looked at it.
  int sprite_change_count;
};

}  // namespace zp

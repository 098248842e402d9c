/// \class zp::Sprite
/// A labelled, fixed-capacity stack of frames drawn in one colour, save for the
/// cells that have colours of their own. Owned by whoever
/// creates it (normally the resource manager); animations only point at it.
///
/// Sprites are normally read from files with ResourceManager::loadSprite; one
/// can also be built in code:
/// \code
/// auto p_sprite = std::make_unique<zp::Sprite>(2);
/// p_sprite->setWidth(1);
/// p_sprite->setHeight(1);
/// p_sprite->setColor(zp::YELLOW);
/// p_sprite->setSlowdown(4);  // each frame shown for 4 steps
/// p_sprite->addFrame(zp::Frame(1, 1, "o"));
/// p_sprite->addFrame(zp::Frame(1, 1, "O"));
/// \endcode
#pragma once

#include <memory>
#include <string>

#include <zephel/core/Color.h>
#include <zephel/graphics/Frame.h>
#include <zephel/geometry/Vector.h>

namespace zp {

class Sprite {
 public:
  /// Room for max_frames frames, white, slowdown 1, no transparency, labelled
  /// "[Undefined]". If the room cannot be allocated (a negative count included)
  /// the sprite writes "Sprite::Sprite(): Error! Unable to allocate %d frames."
  /// and holds no room at all.
  explicit Sprite(int max_frames);
  /// Releases the frames.
  ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  /// Sets the width in cells, which sizes the boxes of objects that show it.
  void setWidth(int new_width);
  /// Width in cells.
  int getWidth() const;
  /// Sets the height in cells.
  void setHeight(int new_height);
  /// Height in cells.
  int getHeight() const;
  /// Sets the colour of every frame.
  void setColor(Color new_color);
  /// Sets any colour for every frame; getColor() then answers its name when
  /// it is a named colour, opaque, else CUSTOM.
  void setColor(Rgba new_color);
  /// The colour of every frame, or CUSTOM for one set as Rgba.
  Color getColor() const;
  /// The colour of every frame as Rgba, whichever way it was set.
  Rgba getInk() const;
  /// Sets the steps each frame is shown for; 0 or 1 advances every step.
  void setSlowdown(int new_sprite_slowdown);
  /// The steps each frame is shown for.
  int getSlowdown() const;
  /// Sets the character left undrawn, so that what lies below shows; 0 draws
  /// every cell. Any code point; a char above 127 stands for that byte.
  void setTransparency(char32_t new_transparency);
  /// The character left undrawn as one byte, as frames of bytes hold it: the
  /// code point when it is below U+0100, else 0 (getTransparencyCodePoint
  /// gives any); 0 when there is none.
  char getTransparency() const;
  /// The character left undrawn, any code point, or 0.
  char32_t getTransparencyCodePoint() const;
  /// Sets the lookup name.
  void setLabel(std::string new_label);
  /// The lookup name; "[Undefined]" until set.
  std::string getLabel() const;

  /// The frames added so far.
  int getFrameCount() const;
  /// The capacity fixed at construction; 0 when the frames could not be allocated.
  int getMaxFrameCount() const;

  /// Appends a frame: 0, or -1 when the sprite is full.
  int addFrame(Frame new_frame);
  /// Takes the size, colour, slowdown, transparency and frames of source in
  /// place of its own, keeping its label, and counts a change: the objects
  /// and animations that show this sprite show the new frames from their next
  /// draw (see getChangeCount). source is left holding this sprite's old
  /// frames. The resource manager reloads a sprite file so.
  void takeFramesOf(Sprite& source);
  /// How many times takeFramesOf changed the sprite; 0 for a sprite as built.
  /// An animation that sees it change goes back to frame 0 when its frame is
  /// past the new count.
  int getChangeCount() const;
  /// A copy of the frame, or the empty frame for an index out of range.
  Frame getFrame(int frame_number) const;

  /// Draws one frame centred on position (world cells) in the sprite's colour
  /// where its cells have none of their own, as Frame::draw does: 0, or -1
  /// when a character failed to draw. A frame out of range draws nothing and
  /// returns 0.
  int draw(int frame_number, Vector position, char32_t transparency) const;

 private:
  int width;
  int height;
  int max_frame_count;
  int frame_count;
  Color color;
  Rgba ink;
  int slowdown;
  char32_t transparency;
  std::unique_ptr<Frame[]> frames;
  std::string label;
  int change_count;
};

}  // namespace zp

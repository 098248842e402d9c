/*
 * Holds a frame array allocated once in the constructor; addFrame fills it from the front, and
 * frame_count counts the slots in use. getFrame hands out a copy, while draw draws the held frame
 * in place. The colour is kept in two forms, a named Color and an Rgba ink, and the setColor
 * overloads keep them in step. takeFramesOf swaps frames, sizes, colours, slowdown and
 * transparency with another sprite, keeps the label, and raises change_count.
 */
#include <zephel/graphics/Sprite.h>

#include <new>
#include <utility>

#include <zephel/core/LogManager.h>

namespace zp {

Sprite::Sprite(int max_frames)
    : width(0),
      height(0),
      max_frame_count(0),
      frame_count(0),
      color(WHITE),
      ink(WHITE),
      slowdown(1),
      transparency(0),
      frames(),
      label("[Undefined]"),
      change_count(0) {
  if (max_frames >= 0) {
    frames.reset(new (std::nothrow) Frame[max_frames]);
  }
  // On failure max_frame_count stays 0, so every addFrame returns -1 at once.
  if (max_frames < 0 || !frames) {
    LogManager::getInstance().writeLog("Sprite::Sprite(): Error! Unable to allocate %d frames.", max_frames);
    return;
  }
  max_frame_count = max_frames;
}

Sprite::~Sprite() = default;

void Sprite::setWidth(int new_width) { width = new_width; }

int Sprite::getWidth() const { return width; }

void Sprite::setHeight(int new_height) { height = new_height; }

int Sprite::getHeight() const { return height; }

void Sprite::setColor(Color new_color) {
  color = new_color;
  ink = Rgba(new_color);
}

void Sprite::setColor(Rgba new_color) {
  ink = new_color;
  // draw uses ink only when namedColorOf returns CUSTOM here.
  color = namedColorOf(new_color);
}

Color Sprite::getColor() const { return color; }

Rgba Sprite::getInk() const { return ink; }

void Sprite::setSlowdown(int new_sprite_slowdown) { slowdown = new_sprite_slowdown; }

int Sprite::getSlowdown() const { return slowdown; }

// For example (char)0xE9 arrives as 0xFFFFFFE9 and is kept as 0xE9; smaller values are kept
// unchanged.
void Sprite::setTransparency(char32_t new_transparency) {
  // A char above 127 passed where char is signed arrives sign-extended.
  transparency = new_transparency >= 0xFFFFFF80 ? new_transparency & 0xFF : new_transparency;
}

char Sprite::getTransparency() const {
  // A code point of 0x100 or more has no char form and gives 0, which skips nothing when drawing.
  return transparency < 0x100 ? static_cast<char>(static_cast<unsigned char>(transparency)) : 0;
}

char32_t Sprite::getTransparencyCodePoint() const { return transparency; }

void Sprite::setLabel(std::string new_label) { label = std::move(new_label); }

std::string Sprite::getLabel() const { return label; }

int Sprite::getFrameCount() const { return frame_count; }

int Sprite::getMaxFrameCount() const { return max_frame_count; }

int Sprite::addFrame(Frame new_frame) {
  // frame_count never passes max_frame_count, so equality marks a full sprite.
  if (frame_count == max_frame_count) {
    return -1;
  }
  frames[frame_count] = std::move(new_frame);
  frame_count++;
  return 0;
}

void Sprite::takeFramesOf(Sprite& source) {
  // Swapped, not copied: nothing can fail half way, and whoever points at
  // this sprite keeps pointing at it.
  std::swap(width, source.width);
  std::swap(height, source.height);
  std::swap(max_frame_count, source.max_frame_count);
  std::swap(frame_count, source.frame_count);
  std::swap(color, source.color);
  std::swap(ink, source.ink);
  std::swap(slowdown, source.slowdown);
  std::swap(transparency, source.transparency);
  // The arrays change owners along with both counts, so each count still describes the array
  // beside it.
  std::swap(frames, source.frames);
  // Only this sprite's count rises; the source's is untouched.
  change_count++;
}

int Sprite::getChangeCount() const { return change_count; }

Frame Sprite::getFrame(int frame_number) const {
  if (frame_number < 0 || frame_number >= frame_count) {
    return Frame();
  }
  return frames[frame_number];
}

int Sprite::draw(int frame_number, Vector position, char32_t transparency) const {
  // Drawn where it is held: a copy per draw would copy every cell and colour.
  if (frame_number < 0 || frame_number >= frame_count) {
    // Out of range draws nothing, and reports 0 just as an empty frame's draw does.
    return 0;
  }
  // CUSTOM draws with the RGBA ink; any other colour draws with the named colour.
  if (color == CUSTOM) return frames[frame_number].draw(position, ink, transparency);
  return frames[frame_number].draw(position, color, transparency);
}

}  // namespace zp

// A labelled, fixed-capacity stack of frames drawn in one colour. Owned by whoever
// creates it (normally the resource manager); animations only point at it.
#pragma once

#include <memory>
#include <string>

#include <zephel/graphics/Color.h>
#include <zephel/graphics/Frame.h>
#include <zephel/world/Vector.h>

namespace zp {

class Sprite {
 public:
  // Room for max_frames frames. If that cannot be allocated (a negative count
  // included) the sprite logs it and holds no room at all.
  explicit Sprite(int max_frames);
  ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  void setWidth(int new_width);
  int getWidth() const;
  void setHeight(int new_height);
  int getHeight() const;
  void setColor(Color new_color);
  Color getColor() const;
  void setSlowdown(int new_sprite_slowdown);
  int getSlowdown() const;
  void setTransparency(char new_transparency);
  char getTransparency() const;
  void setLabel(std::string new_label);
  std::string getLabel() const;

  int getFrameCount() const;
  // The capacity fixed at construction; 0 when the frames could not be allocated.
  int getMaxFrameCount() const;

  // 0, or -1 when the sprite is full.
  int addFrame(Frame new_frame);
  // A copy of the frame, or the empty frame for an index out of range.
  Frame getFrame(int frame_number) const;

  int draw(int frame_number, Vector position, char transparency) const;

 private:
  int width;
  int height;
  int max_frame_count;
  int frame_count;
  Color color;
  int slowdown;
  char transparency;
  std::unique_ptr<Frame[]> frames;
  std::string label;
};

}  // namespace zp

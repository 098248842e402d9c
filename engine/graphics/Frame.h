// One rectangle of characters, row after row. A plain value: sprites hold their
// frames, and getFrame hands out copies.
#pragma once

#include <string>

#include <zephel/graphics/Color.h>
#include <zephel/world/Vector.h>

namespace zp {

class Frame {
 public:
  // The empty frame: width 0, height 0, no characters; it draws nothing.
  Frame();
  // A frame whose data holds fewer than width x height characters (or with a
  // negative side) is refused with a log line and becomes the empty frame.
  Frame(int new_width, int new_height, std::string frame_str);

  int getWidth() const;
  int getHeight() const;
  std::string getData() const;

  // Draws the frame centred on position (world cells) in color, skipping cells
  // whose character is transparency (0 skips nothing). 0 on success or for an
  // empty frame; -1 as soon as one character fails to draw.
  int draw(Vector position, Color color, char transparency) const;

 private:
  int width;
  int height;
  std::string data;
};

}  // namespace zp

/// \class zp::Frame
/// One rectangle of characters, row after row. A plain value: sprites hold their
/// frames, and getFrame hands out copies.
///
/// \code
/// zp::Frame box(3, 2, "+-+|o|");  // "+-+" above "|o|"
/// \endcode
#pragma once

#include <string>

#include <zephel/core/Color.h>
#include <zephel/geometry/Vector.h>

namespace zp {

class Frame {
 public:
  /// The empty frame: width 0, height 0, no characters; it draws nothing.
  Frame();
  /// A frame of width x height characters, row after row in frame_str.
  /// A frame whose data holds fewer than width x height characters (or with a
  /// negative side) is refused with the line
  /// "Frame::Frame(): Error! %d characters given for a %d x %d frame. Frame left empty."
  /// and becomes the empty frame.
  Frame(int new_width, int new_height, std::string frame_str);

  /// Width in cells.
  int getWidth() const;
  /// Height in cells.
  int getHeight() const;
  /// The characters, row after row.
  std::string getData() const;

  /// Draws the frame centred on position (world cells) in color, skipping cells
  /// whose character is transparency (0 skips nothing). With an even side the
  /// position falls between the two middle cells. 0 on success or for an
  /// empty frame; -1 as soon as one character fails to draw.
  int draw(Vector position, Color color, char transparency) const;

 private:
  int width;
  int height;
  std::string data;
};

}  // namespace zp

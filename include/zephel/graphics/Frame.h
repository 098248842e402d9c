/// \class zp::Frame
/// One rectangle of characters, row after row, each cell optionally with its
/// own colour and background. A plain value: sprites hold their frames, and
/// getFrame hands out copies.
///
/// \code
/// zp::Frame box(3, 2, "+-+|o|");  // "+-+" above "|o|", one byte a cell
/// // Code points: 漢 is wide and takes two cells. The ember's ink and the
/// // roof's background are their own; the rest keeps the sprite's colour.
/// const zp::Rgba none;
/// const zp::Rgba ember(255, 64, 0);
/// zp::Frame hut(3, 2, U"/^\\漢*", {none, none, none, none, none, ember},
///               {zp::BLUE, zp::BLUE, zp::BLUE, none, none, none});
/// \endcode
#pragma once

#include <string>
#include <vector>

#include <zephel/core/Color.h>
#include <zephel/geometry/Vector.h>

namespace zp {

class Frame {
 public:
  /// The empty frame: width 0, height 0, no characters; it draws nothing.
  Frame();
  /// A frame of width x height characters, one byte a cell, row after row in
  /// frame_str. A frame whose data holds fewer than width x height characters
  /// (or with a negative side) is refused with the line
  /// "Frame::Frame(): Error! %d characters given for a %d x %d frame. Frame left empty."
  /// and becomes the empty frame.
  Frame(int new_width, int new_height, std::string frame_str);
  /// A frame of code points laid row after row, a wide one (columnsOf 2)
  /// taking two cells of its row, with per-cell colours: inks and papers are
  /// empty (none of the frame's own) or hold one colour per cell, row after
  /// row, the cell under a wide character's right half included (and
  /// unused). An ink with alpha 0 leaves the cell in the colour it is drawn
  /// with; a paper with alpha 0 leaves it without a background of its own.
  /// Code points that do not fill the rows exactly (a wide one across the
  /// end of a row included), a value past U+10FFFF, or colours for another
  /// number of cells are refused with
  /// "Frame::Frame(): Error! Code points and colours do not fill a %d x %d frame. Frame left empty."
  /// and give the empty frame.
  Frame(int new_width, int new_height, const std::u32string& code_points, std::vector<Rgba> new_inks = {},
        std::vector<Rgba> new_papers = {});

  /// Width in cells.
  int getWidth() const;
  /// Height in cells.
  int getHeight() const;
  /// The characters, row after row: the bytes given to the byte constructor,
  /// or the code points as UTF-8.
  std::string getData() const;
  /// The code point of the cell at column x, row y (a byte frame's byte as
  /// U+0000 to U+00FF); 0 for the right half of a wide character and outside
  /// the frame.
  char32_t getCharacter(int x, int y) const;
  /// The cell's own ink; alpha 0 (none) where it has none, or outside.
  Rgba getInk(int x, int y) const;
  /// The cell's own background; alpha 0 (none) where it has none, or outside.
  Rgba getPaper(int x, int y) const;

  /// Draws the frame centred on position (world cells): each cell in its own
  /// ink and on its own background where it has them, else in color on no
  /// background of its own; cells whose character is transparency (0 skips
  /// nothing) and the right halves of wide characters draw nothing. With an
  /// even side the position falls between the two middle cells. 0 on success
  /// or for an empty frame; -1 when a character failed to draw: a started
  /// display that shows nothing (headless) is still given every cell, before
  /// start-up drawing stops at the first.
  int draw(Vector position, Color color, char32_t transparency) const;
  /// The same in any colour where a cell has no ink of its own.
  int draw(Vector position, Rgba color, char32_t transparency) const;

 private:
  int width;
  int height;
  std::string data;
  // One code point a cell; WIDE_TAIL under a wide character's right half.
  std::u32string cells;
  // Empty, or one colour a cell.
  std::vector<Rgba> inks;
  std::vector<Rgba> papers;

  // Draws in named where a cell has no colours of its own, unless named is
  // CUSTOM: then in ink, always through the colour call.
  int drawIn(Vector position, Color named, Rgba ink, char32_t transparency) const;

  void clear();
};

}  // namespace zp

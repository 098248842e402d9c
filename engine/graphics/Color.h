// The engine's eight named colours and the alignment of drawn text. Kept free of
// the graphics library so that light headers can name a colour.
#pragma once

namespace zp {

// Fixed underlying type: any int is a valid value, so out-of-list colours can
// be passed in and reported instead of being undefined behaviour.
enum Color : int {
  BLACK = 0,
  RED,
  GREEN,
  YELLOW,
  BLUE,
  MAGENTA,
  CYAN,
  WHITE,
  CUSTOM,  // the caller's own red, green and blue are used as they stand
};

enum Alignment : int {
  ALIGN_LEFT = 0,
  ALIGN_CENTER,
  ALIGN_RIGHT,
};

}  // namespace zp

/*
 * Decodes UTF-8 strictly into code points, encodes code points back into UTF-8, and counts the
 * terminal columns text takes. The sorted WIDE table gives two columns to the code points it
 * covers and one to all others. isUtf8 is decodeUtf8 with its result thrown away.
 */
#include <zephel/core/utf8.h>

#include <algorithm>
#include <iterator>

namespace zp {

namespace {

// The East Asian wide and full-width ranges of the Unicode character database,
// sorted; the wide-character curses and the fonts that carry these glyphs
// agree on them.
struct Range {
  char32_t first, last;
};
// columnsOf searches this table by binary search, so the ranges must stay sorted by first and must
// not overlap.
const Range WIDE[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};

}  // namespace

bool decodeUtf8(const std::string& text, std::u32string& code_points, size_t& bad_offset) {
  code_points.clear();
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // ASCII bytes are one code point each.
    if (lead < 0x80) {
      code_points.push_back(lead);
      i++;
      continue;
    }
    int length = 0;
    char32_t value = 0;
    char32_t least = 0;
    // C0 and C1 are excluded because they could only begin overlong two-byte forms. Bytes F5 and
    // above, and the bare continuation bytes 80 to BF, are rejected below.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      value = lead & 0x1F;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      value = lead & 0x0F;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      value = lead & 0x07;
      least = 0x10000;
    } else {
      // bad_offset is the offset of the lead byte of the failing sequence, even when a later byte
      // is the one at fault. code_points keeps what was decoded before it.
      bad_offset = i;
      return false;
    }
    for (int k = 1; k < length; k++) {
      // A sequence cut short by the end of the text counts as invalid.
      if (i + static_cast<size_t>(k) >= size) {
        bad_offset = i;
        return false;
      }
      const unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        bad_offset = i;
        return false;
      }
      // For C3 A9, value starts at 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
      value = (value << 6) | (next & 0x3F);
    }
    // least rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800. F4 90 80 80 goes
    // past 0x10FFFF, and ED A0 80 is a surrogate.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      bad_offset = i;
      return false;
    }
    code_points.push_back(value);
    i += static_cast<size_t>(length);
  }
  return true;
}

bool isUtf8(const std::string& text, size_t& bad_offset) {
  std::u32string code_points;
  return decodeUtf8(text, code_points, bad_offset);
}

std::string encodeUtf8(char32_t code_point) {
  // Surrogates and values past 0x10FFFF are written as U+FFFD, so the output is always valid
  // UTF-8.
  if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) code_point = 0xFFFD;
  std::string out;
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    // For 0xE9: 0xC0 | 0x03 gives C3, and 0x80 | 0x29 gives A9.
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return out;
}

std::string encodeUtf8(const std::u32string& code_points) {
  std::string out;
  for (char32_t code_point : code_points) out += encodeUtf8(code_point);
  return out;
}

int columnsOf(char32_t code_point) {
  // This early return also ensures that upper_bound never returns WIDE itself, so the step back
  // below stays inside the table.
  if (code_point < WIDE[0].first) return 1;
  const Range* p_end = WIDE + std::size(WIDE);
  const Range* p_range =
      std::upper_bound(WIDE, p_end, code_point, [](char32_t value, const Range& range) { return value < range.first; });
  // The last range starting at or before the code point.
  --p_range;
  // For 0x3040, the first range starting above it is {0x3041, …}. Stepping back gives {0x2E80,
  // 0x303E}, and 0x3040 > 0x303E, so the result is 1.
  return code_point <= p_range->last ? 2 : 1;
}

int columnsOf(const std::u32string& code_points) {
  int columns = 0;
  for (char32_t code_point : code_points) columns += columnsOf(code_point);
  return columns;
}

}  // namespace zp

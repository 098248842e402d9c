/*
 * Checks the UTF-8 helpers: decoding text to code points and encoding back, refusing bad byte
 * sequences at the offset where they start, and counting the terminal cells a code point takes.
 * Decoding and the check-only isUtf8 report the same offset for the same bad text.
 */
#include <string>

#include <gtest/gtest.h>

#include <zephel/core/utf8.h>

TEST(Utf8, TextDecodesToItsCodePointsAndEncodesBackByteForByte) {
  const std::string text = "a\xC3\xA9\xE2\x94\x80\xE2\x96\x91\xCE\xA9\xD0\x96\xE6\xBC\xA2\xF0\x9F\x98\x80";  // aé─░ΩЖ漢😀
  std::u32string code_points;
  // 99 is a marker: a successful decode must leave the offset untouched, as the check below shows.
  size_t bad = 99;
  ASSERT_TRUE(zp::decodeUtf8(text, code_points, bad));
  EXPECT_EQ(code_points, (std::u32string{U'a', 0xE9, 0x2500, 0x2591, 0x3A9, 0x416, 0x6F22, 0x1F600}));
  EXPECT_EQ(bad, 99u);
  EXPECT_EQ(zp::encodeUtf8(code_points), text);
  // The largest code point still encodes, while a surrogate and a value past the Unicode range
  // both come out as the same three-byte sequence instead of failing.
  EXPECT_EQ(zp::encodeUtf8(U'\x10FFFF'), "\xF4\x8F\xBF\xBF");
  EXPECT_EQ(zp::encodeUtf8(static_cast<char32_t>(0xD800)), "\xEF\xBF\xBD");
  EXPECT_EQ(zp::encodeUtf8(static_cast<char32_t>(0x110000)), "\xEF\xBF\xBD");
}

// Each kind of bad sequence, with the byte where it starts.
TEST(Utf8, EachKindOfBadTextIsRefusedAtTheByteWhereItStarts) {
  struct Case {
    const char* what;
    std::string text;
    size_t offset;
    std::u32string before;
  };
  // Some literals are split in two because a hexadecimal escape runs on through any following hex
  // digit, so "\x80c" or "\xDFe" would be read as one out-of-range escape.
  const Case cases[] = {
      {"a stray continuation byte", "ab\x80" "c", 2, U"ab"},
      {"a lead byte at the end", "abc\xC3", 3, U"abc"},
      {"a sequence cut by an ASCII byte", "x\xE2\x94y", 1, U"x"},
      {"an overlong slash", "\xC0\xAF", 0, U""},
      {"an overlong three-byte form", "ok\xE0\x80\xAF", 2, U"ok"},
      {"a surrogate", "\xED\xA0\x80", 0, U""},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0, U""},
      {"a byte that never starts UTF-8", "\xFF", 0, U""},
      {"Latin-1 as it was saved by an old editor", "Gr\xF6\xDF" "e", 2, U"Gr"},
  };
  for (const Case& c : cases) {
    std::u32string code_points;
    size_t bad = 99;
    EXPECT_FALSE(zp::decodeUtf8(c.text, code_points, bad)) << c.what;
    EXPECT_EQ(bad, c.offset) << c.what;
    // The code points decoded before the bad byte are kept, so a caller can show the good part.
    EXPECT_EQ(code_points, c.before) << c.what;
    // Reset so that an offset left over from decodeUtf8 cannot make the isUtf8 check pass.
    bad = 99;
    EXPECT_FALSE(zp::isUtf8(c.text, bad)) << c.what;
    EXPECT_EQ(bad, c.offset) << c.what;
  }
}

TEST(Utf8, EastAsianWideCharactersTakeTwoCellsAndEveryOtherOne) {
  struct Case {
    char32_t code_point;
    int columns;
  };
  // Neighbouring values such as 0x115F and 0x1160, or 0xD7A3 and 0xD7A4, pin the first and last
  // code point of each two-cell range.
  const Case cases[] = {
      {U'A', 1},    {0xE9, 1},   {0x2500, 1},  {0x2593, 1},  {0x3A9, 1},   {0x416, 1},   {0x10FF, 1},  {0x1100, 2},
      {0x115F, 2},  {0x1160, 1}, {0x3041, 2},  {0x30AB, 2},  {0x4E00, 2},  {0x6F22, 2},  {0x9FFF, 2},  {0xAC00, 2},
      {0xD7A3, 2},  {0xD7A4, 1}, {0xFF01, 2},  {0xFF61, 1},  {0x1F600, 2}, {0x1F650, 1}, {0x20000, 2}, {0x3FFFD, 2},
      {0xE0001, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(zp::columnsOf(c.code_point), c.columns) << std::hex << c.code_point;
  // Columns of a string add up: 1 for 'a', 2 for the wide character, 1 for 'b', giving 4.
  EXPECT_EQ(zp::columnsOf(U"a漢b"), 4);
  EXPECT_EQ(zp::columnsOf(U""), 0);
}

// Bitmap fonts read from files: console fonts (PSF 1 and 2, plain and
// gzip-compressed), BDF fonts and tileset images with and without a map; what
// each glyph covers, which code point finds which glyph, and the reason a
// broken file is refused.
#include <dirent.h>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include <SFML/Graphics.hpp>

#include "LogCapture.h"
#include "TestFiles.h"
#include "graphics/BitmapFont.h"

namespace {

using zp_test::tempDir;
using zp_test::writeFile;

// A glyph as rows of '#' (covered) and '.' (not).
using Picture = std::vector<std::string>;

// What the font's atlas holds for a glyph, as a picture; a pixel is '#' at
// full coverage, '.' at none and '+' in between.
Picture pictureOf(const zp::BitmapFont& font, int glyph) {
  Picture rows;
  // The rectangle is where the glyph sits in the atlas, so the pixel coordinates are offset by its
  // left and top.
  const sf::IntRect rect = font.getGlyphRect(glyph);
  for (int y = 0; y < rect.height; y++) {
    std::string row;
    for (int x = 0; x < rect.width; x++) {
      const sf::Color c =
          font.getAtlas().getPixel(static_cast<unsigned>(rect.left + x), static_cast<unsigned>(rect.top + y));
      // Only the alpha channel is read; the atlas stores coverage there.
      row += c.a == 255 ? '#' : c.a == 0 ? '.' : '+';
    }
    rows.push_back(row);
  }
  return rows;
}

// Rows of a picture as bytes, most significant bit first, as PSF and BDF keep them.
std::string rowBytes(const Picture& picture) {
  std::string bytes;
  for (const std::string& row : picture) {
    // Each row takes whole bytes, so a 10-pixel row takes two and the last byte is padded with
    // zero bits; for example "...#...." gives 0x10.
    for (size_t start = 0; start < row.size(); start += 8) {
      unsigned char byte = 0;
      for (size_t i = 0; i < 8 && start + i < row.size(); i++) {
        if (row[start + i] == '#') byte |= static_cast<unsigned char>(0x80 >> i);
      }
      bytes += static_cast<char>(byte);
    }
  }
  return bytes;
}

// Low byte first, as in the PSF 1 table; only values up to 0xFFFF fit.
std::string le16(unsigned value) { return std::string{static_cast<char>(value & 0xff), static_cast<char>(value >> 8)}; }

std::string le32(uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; i++) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  return bytes;
}

// A PSF 1 font of 8-pixel-wide glyphs: glyph i is pictures[i], the rest blank.
std::string psf1(unsigned char mode, int height, const std::vector<Picture>& pictures, const std::string& table = "") {
  // Mode bit 0 selects 512 glyphs instead of 256; each glyph is height bytes, one byte per 8-pixel
  // row.
  const int count = (mode & 1) != 0 ? 512 : 256;
  // The header is four bytes: two fixed bytes, then the mode and the glyph height.
  std::string bytes = std::string("\x36\x04", 2) + static_cast<char>(mode) + static_cast<char>(height);
  for (int g = 0; g < count; g++) {
    // A missing or empty picture gives a blank glyph of height zero bytes, so the glyph area
    // always has the size the header gives.
    const bool drawn = g < static_cast<int>(pictures.size()) && !pictures[static_cast<size_t>(g)].empty();
    bytes += drawn ? rowBytes(pictures[static_cast<size_t>(g)]) : std::string(static_cast<size_t>(height), '\0');
  }
  // Any Unicode table follows the glyphs.
  return bytes + table;
}

// A PSF 2 font; glyph_bytes 0 for the right number.
std::string psf2(int count, int width, int height, const std::vector<Picture>& pictures, const std::string& table,
                 uint32_t glyph_bytes = 0) {
  // The real glyph size is height times bytes per row; a 10 by 3 glyph takes 3 * 2 = 6 bytes.
  const uint32_t right = static_cast<uint32_t>(height * ((width + 7) / 8));
  // Eight little-endian 32-bit fields make up the 32 header bytes: four fixed bytes, version 0,
  // the header size 32, a flag for the table, the glyph count, bytes per glyph, height and width.
  std::string bytes = "\x72\xb5\x4a\x86" + le32(0) + le32(32) + le32(table.empty() ? 0 : 1) +
                      le32(static_cast<uint32_t>(count)) + le32(glyph_bytes != 0 ? glyph_bytes : right) +
                      le32(static_cast<uint32_t>(height)) + le32(static_cast<uint32_t>(width));
  for (int g = 0; g < count; g++) {
    const bool drawn = g < static_cast<int>(pictures.size()) && !pictures[static_cast<size_t>(g)].empty();
    // Blank glyphs take the real size even when glyph_bytes overrides the header, so only the
    // header disagrees with the data.
    bytes += drawn ? rowBytes(pictures[static_cast<size_t>(g)]) : std::string(right, '\0');
  }
  return bytes + table;
}

std::string gzip(const std::string& bytes) {
  // The data is compressed through a file in the temporary directory and read back, since gzopen
  // writes only to files.
  const std::string path = tempDir() + "/gzip.tmp";
  gzFile file = gzopen(path.c_str(), "wb");
  gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
  gzclose(file);
  return zp_test::readFile(path);
}

// A tileset of 16 x 16 tiles of the given size whose pixels colour() gives.
std::string writeTileset(const std::string& name, int width, int height,
                         const std::function<sf::Color(int tile, int x, int y)>& colour) {
  sf::Image image;
  // The image holds 16 by 16 tiles, 256 in all, each width by height pixels.
  image.create(static_cast<unsigned>(16 * width), static_cast<unsigned>(16 * height));
  for (int tile = 0; tile < 256; tile++) {
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        // Tile t sits in column t % 16 and row t / 16; tile 43 of 8 by 4 tiles starts at pixel
        // (88, 8).
        image.setPixel(static_cast<unsigned>(tile % 16 * width + x), static_cast<unsigned>(tile / 16 * height + y),
                       colour(tile, x, y));
      }
    }
  }
  const std::string path = tempDir() + "/" + name;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
  // return void.
  EXPECT_TRUE(image.saveToFile(path));
  return path;
}

// Both pictures are 8 by 4, the glyph size of the fonts in the first test.
const Picture PLUS = {"........", "...#....", ".#####..", "...#...."};
const Picture BAR = {"########", "........", "........", "########"};

// The 8 x 4 fonts and tilesets below draw PLUS for one glyph and BAR for another.
struct GoodCase {
  const char* name;
  std::function<std::string()> write;  // the font's path
  std::string map;                     // a map's text, "" for none
  sf::Vector2u glyph_size;
  int glyph_count;
  std::vector<std::pair<char32_t, int>> lookups;  // code point, its glyph (-1: none)
  int replacement;
  int plus_glyph;  // the glyph that shows PLUS
};

TEST(BitmapFont, ReadsEachFormatWithItsCodePointsAndCoverage) {
  // Glyph 0: 'A' and U+0391; 1: U+FFFD; 2: 'Ж' and '+', then a sequence (A, combining acute).
  const std::string psf2_table = "A\xce\x91\xff\xef\xbf\xbd\xff\xd0\x96+\xfe\x41\xcc\x81\xff";
  // The BDF cell is 8 by 4 with its bottom one row below the baseline; the plus glyph's box of 3
  // rows from -1 leaves the top row blank, and offset 1 shifts 20 and F8 one column right, giving
  // PLUS.
  const std::string bdf =
      "STARTFONT 2.1\nFONT -test-small\nSIZE 4 75 75\nFONTBOUNDINGBOX 8 4 0 -1\n"
      "STARTPROPERTIES 2\nFONT_ASCENT 3\nFONT_DESCENT 1\nENDPROPERTIES\n"
      "CHARS 3\n"
      // PLUS: a 5 x 3 box one pixel right of the origin, whose bottom row lies on the baseline's row below.
      "STARTCHAR plus\nENCODING 43\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 5 3 1 -1\nBITMAP\n20\nF8\n20\nENDCHAR\n"
      // BAR: the whole cell, written with extra hexadecimal digits.
      "STARTCHAR bar\nENCODING 61\nBBX 8 4 0 -1\nBITMAP\nFF00\n0000\n0000\nFF00\nENDCHAR\n"
      "STARTCHAR unencoded\nENCODING -1 7\nBBX 8 4 0 -1\nBITMAP\n01\n01\n01\n01\nENDCHAR\nENDFONT\n";
  // A tileset's tile 43 ('+') shows PLUS, tile 61 ('=') BAR.
  auto tile_colour = [](sf::Color ink, sf::Color paper) {
    return [ink, paper](int tile, int x, int y) {
      const Picture* p_picture = tile == 43 ? &PLUS : tile == 61 ? &BAR : nullptr;
      return p_picture != nullptr && (*p_picture)[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#' ? ink : paper;
    };
  };
  // A 256-glyph font in which only glyphs 43 and 61 are drawn.
  std::vector<Picture> cp437_font(256);
  cp437_font[43] = PLUS;
  cp437_font[61] = BAR;

  const GoodCase cases[] = {
      {"PSF 1 without a table is in code page 437 order",
       [&] { return writeFile("cp437.psf", psf1(0x00, 4, cp437_font)); },
       "",
       {8, 4},
       256,
       {{U'+', 43}, {U'A', 65}, {U'☺', 1}, {U'░', 176}, {U'é', 130}, {U'\u00a0', 255}, {U'\u0001', -1}, {U'Ж', -1}},
       63,
       43},
      {"PSF 1 of 512 glyphs without a table: glyph i is code point i",
       [&] { return writeFile("512.psf", psf1(0x01, 4, cp437_font)); },
       "",
       {8, 4},
       512,
       {{U'+', 43}, {U'\u0100', 256}, {U'\u01ff', 511}, {U'\u0200', -1}, {U'░', -1}},
       63,
       43},
      {"PSF 1 with a table and sequences, gzip-compressed",
       [&] {
         // Glyph 0: 'A' and U+0391; 1: U+FFFD; 2: only a sequence (A, combining acute); 3: '+' and '-'.
         std::string table = le16('A') + le16(0x391) + le16(0xFFFF) + le16(0xFFFD) + le16(0xFFFF) + le16(0xFFFE) +
                             le16('A') + le16(0x301) + le16(0xFFFF) + le16('+') + le16('-') + le16(0xFFFF);
         // Each remaining glyph gets an empty entry ending in 0xFFFF, so the table has one entry
         // for each of the 256 glyphs.
         for (int g = 4; g < 256; g++) table += le16(0xFFFF);
         // Mode 0x06 marks a table with sequences; glyph 0 shows BAR and glyph 3 shows PLUS.
         return writeFile("table.psf.gz", gzip(psf1(0x06, 4, {BAR, {}, {}, PLUS}, table)));
       },
       "",
       {8, 4},
       256,
       {{U'A', 0}, {U'Α', 0}, {U'\uFFFD', 1}, {U'+', 3}, {U'-', 3}, {U'\u0301', -1}, {U'B', -1}},
       1,
       3},
      {"PSF 2 with a UTF-8 table, 10 pixels wide",
       [&] {
         // A 10-pixel row spills into a second byte, which checks that a right-hand pixel past the
         // first byte is kept.
         const Picture wide_plus = {"..........", "...#.....#", ".#####....", "...#......"};
         return writeFile("wide.psfu", psf2(3, 10, 4, {{}, {}, wide_plus}, psf2_table));
       },
       "",
       {10, 4},
       3,
       {{U'A', 0}, {U'Α', 0}, {U'\uFFFD', 1}, {U'Ж', 2}, {U'+', 2}, {U'\u0301', -1}},
       1,
       2},
      {"BDF placed from the baseline, unencoded glyphs kept",
       [&] { return writeFile("small.bdf", bdf); },
       "",
       {8, 4},
       3,
       {{U'+', 0}, {U'=', 1}, {U'\u0007', -1}},
       0,
       0},
      {"opaque tileset, white on black",
       [&] { return writeTileset("white.png", 8, 4, tile_colour(sf::Color::White, sf::Color::Black)); },
       "",
       {8, 4},
       256,
       {{U'+', 43}, {U'=', 61}, {U'▓', 178}, {U'■', 254}, {U'⌂', 127}, {U'\u00a0', 255}, {U'Ж', -1}},
       63,
       43},
      {"opaque tileset on a magenta key, any bright ink",
       [&] { return writeTileset("magenta.bmp", 8, 4, tile_colour(sf::Color(0, 255, 40), sf::Color::Magenta)); },
       "",
       {8, 4},
       256,
       {{U'+', 43}, {U'=', 61}},
       63,
       43},
      {"tileset with transparency: alpha is the coverage, whatever the colour",
       [&] {
         return writeTileset("alpha.png", 8, 4, tile_colour(sf::Color(0, 0, 0, 255), sf::Color(255, 255, 255, 0)));
       },
       "",
       {8, 4},
       256,
       {{U'+', 43}},
       63,
       43},
      {"tileset with a map: mapped code points move, the other tiles keep theirs",
       [&] { return writeTileset("mapped.png", 8, 4, tile_colour(sf::Color::White, sf::Color::Black)); },
       "# the player and potions\n2 @\n\n0x2B U+2665 ♥ U+2764   # hearts\n  65 A\n",
       {8, 4},
       256,
       {{U'@', 2}, {U'♥', 43}, {U'❤', 43}, {U'+', -1}, {U'A', 65}, {U'B', 66}, {U'☻', -1}, {U'=', 61}},
       63,
       43},
  };
  // The trace names the format case, since every case shares the same checks.
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.write();
    // A map file is written only for the cases that give one; an empty path means no map.
    const std::string map_path = c.map.empty() ? "" : writeFile("tiles.map", c.map);
    zp::BitmapFont font;
    std::string reason;
    // The reason is printed only when loading fails.
    ASSERT_TRUE(font.loadFromFile(path, map_path, reason)) << reason;
    EXPECT_EQ(font.getPath(), path);
    EXPECT_EQ(font.getGlyphSize(), c.glyph_size);
    EXPECT_EQ(font.getGlyphCount(), c.glyph_count);
    for (const auto& lookup : c.lookups) {
      EXPECT_EQ(font.findGlyph(lookup.first), lookup.second) << "U+" << std::hex << static_cast<uint32_t>(lookup.first);
    }
    EXPECT_EQ(font.getReplacementGlyph(), c.replacement);
    // The 10-pixel-wide case draws its own wider plus; every other case draws PLUS.
    const Picture expected_plus =
        c.glyph_size.x == 10 ? Picture{"..........", "...#.....#", ".#####....", "...#......"} : PLUS;
    EXPECT_EQ(pictureOf(font, c.plus_glyph), expected_plus);
    EXPECT_FALSE(font.isBlank(c.plus_glyph));
    // Only fonts that have a glyph for '=' are checked for BAR.
    const int bar = font.findGlyph(U'=');
    if (bar >= 0) {
      EXPECT_EQ(pictureOf(font, bar), BAR);
    }
    // The atlas's corner is the solid white that backgrounds are drawn with.
    EXPECT_EQ(font.getAtlas().getPixel(1, 1), sf::Color::White);
  }
}

// Part coverage: brightness in an opaque tileset, alpha in one with transparency.
TEST(BitmapFont, TilesetCoverageFollowsBrightnessOrAlpha) {
  struct Case {
    const char* name;
    sf::Color pixel;
    sf::Color other;  // every other pixel of the image
    sf::Uint8 coverage;
  };
  const Case cases[] = {
      {"grey on black", sf::Color(128, 128, 128), sf::Color::Black, 128},
      {"the brightest channel", sf::Color(10, 200, 30), sf::Color::Black, 200},
      {"magenta is the key", sf::Color::Magenta, sf::Color::White, 0},
      {"half transparent black", sf::Color(0, 0, 0, 100), sf::Color(255, 0, 255, 0), 100},
      {"magenta counts with transparency", sf::Color(255, 0, 255, 255), sf::Color(0, 0, 0, 0), 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each tile is 2 by 2, and only pixel (1, 0) of tile 65 differs from the rest of the image.
    const std::string path = writeTileset("coverage.png", 2, 2, [&](int tile, int x, int y) {
      return tile == 65 && x == 1 && y == 0 ? c.pixel : c.other;
    });
    zp::BitmapFont font;
    std::string reason;
    ASSERT_TRUE(font.loadFromFile(path, "", reason)) << reason;
    // 'A' finds tile 65, as in the tilesets without a map above.
    const sf::IntRect rect = font.getGlyphRect(font.findGlyph(U'A'));
    // The colour is always white; only the alpha carries the coverage read from the pixel.
    EXPECT_EQ(font.getAtlas().getPixel(static_cast<unsigned>(rect.left + 1), static_cast<unsigned>(rect.top)),
              sf::Color(255, 255, 255, c.coverage));
  }
}

TEST(BitmapFont, ReplacementIsQuestionMarkOrGlyphZeroWithoutU_FFFD) {
  std::string table;
  // Each glyph g gets code point 0x100 + g, and glyph 5 also gets '?'; no glyph gets U+FFFD.
  for (int g = 0; g < 256; g++) table += (g == 5 ? le16('?') : std::string()) + le16(0x100 + g) + le16(0xFFFF);
  const std::string with_question = writeFile("question.psf", psf1(0x02, 4, {}, table));
  std::string no_question_table;
  // The same table without '?': with neither U+FFFD nor '?' the replacement falls back to glyph 0.
  for (int g = 0; g < 256; g++) no_question_table += le16(0x100 + g) + le16(0xFFFF);
  const std::string without = writeFile("plain.psf", psf1(0x02, 4, {}, no_question_table));
  zp::BitmapFont font;
  std::string reason;
  ASSERT_TRUE(font.loadFromFile(with_question, "", reason)) << reason;
  EXPECT_EQ(font.getReplacementGlyph(), 5);
  // The same object loads a second file, so the replacement must be worked out again, not kept
  // from the first.
  ASSERT_TRUE(font.loadFromFile(without, "", reason)) << reason;
  EXPECT_EQ(font.getReplacementGlyph(), 0);
  // And the code point the window warms up with is one the font draws.
  EXPECT_EQ(font.getSomeCodePoint(), U'\u0100');
}

struct BrokenCase {
  const char* name;
  std::function<std::string()> write;  // the font's path
  std::string map;                     // a map's text, "" for none
  // The text the loader must give for the refusal, word for word.
  std::string reason;                  // {map} stands for the map's path
};

TEST(BitmapFont, RefusesBrokenFilesSayingWhatIsWrong) {
  // A cell of 8 by 16 pixels, and a glyph box that fills it, so a glyph needs 16 bitmap rows.
  const std::string bdf_head = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 16 0 -4\nCHARS 1\n";
  const std::string glyph_a = "STARTCHAR A\nENCODING 65\nBBX 8 16 0 -4\nBITMAP\n";
  std::string rows_16;
  // Each row is three characters, so dropping the first three leaves exactly 15 rows.
  for (int i = 0; i < 16; i++) rows_16 += "3C\n";
  const std::string rows_15 = rows_16.substr(3);
  // A tileset that loads, so the map cases fail only because of their maps.
  const std::string good_png = writeTileset("good.png", 2, 2, [](int, int, int) { return sf::Color::White; });
  // The PSF 1 header of 512 glyphs of 16 bytes asks for 4 + 512 * 16 = 8196 bytes, and the file is
  // cut at 4100; the PSF 2 header at 20 bytes is short of its 32.
  const BrokenCase cases[] = {
      {"missing file", [] { return tempDir() + "/missing.psf"; }, "",
       "the file cannot be opened (No such file or directory)"},
      {"empty file", [] { return writeFile("empty.psf", ""); }, "", "the file is empty"},
      {"PSF 1 cut short", [] { return writeFile("short.psf", psf1(0x01, 16, {}).substr(0, 4100)); }, "",
       "PSF header says 512 glyphs of 16 bytes; the file ends after 4100 bytes"},
      {"PSF 1 of empty glyphs", [] { return writeFile("zero.psf", std::string("\x36\x04\x00\x00", 4)); }, "",
       "PSF header says glyphs of 0 bytes"},
      {"PSF 1 table cut short",
       [] { return writeFile("table.psf", psf1(0x02, 4, {}, le16('a') + le16(0xFFFF) + le16('b') + le16(0xFFFF))); },
       "", "PSF Unicode table ends at glyph 2 of 256"},
      {"PSF 2 header cut short", [] { return writeFile("short2.psf", psf2(1, 8, 8, {}, "").substr(0, 20)); }, "",
       "PSF header is cut short: the file has 20 bytes"},
      {"PSF 2 glyph size that does not add up", [] { return writeFile("size2.psf", psf2(2, 10, 3, {}, "", 3)); }, "",
       "PSF header says glyphs of 10 x 3 pixels take 3 bytes; they take 6"},
      {"PSF 2 glyphs too large", [] { return writeFile("huge2.psf", psf2(1, 300, 2, {}, "")); }, "",
       "PSF header says glyphs of 300 x 2 pixels, not 1 to 256 a side"},
      {"PSF 2 table not UTF-8", [] { return writeFile("utf2.psf", psf2(1, 8, 2, {}, "\xc3\x28\xff")); }, "",
       "PSF Unicode table of glyph 0 is not UTF-8"},
      {"PSF 2 of too many glyphs for the atlas", [] { return writeFile("many2.psf", psf2(70000, 16, 64, {}, "")); }, "",
       "70000 glyphs of 16 x 64 pixels do not fit an atlas of 8192 x 8192 pixels"},
      {"text named .psf", [] { return writeFile("hello.psf", "hello"); }, "",
       "it is not a PSF font: it starts with bytes 68 65 6c 6c"},
      {"gzip cut short",
       [] {
         // Dropping the last six compressed bytes cuts off the end of the stream.
         const std::string compressed = gzip(psf1(0x00, 8, {}));
         return writeFile("cut.psf.gz", compressed.substr(0, compressed.size() - 6));
       },
       "", "the gzip data is damaged (unexpected end of file)"},
      {"BDF rows short of the BBX",
       [&] { return writeFile("rows.bdf", bdf_head + glyph_a + rows_15 + "ENDCHAR\nENDFONT\n"); }, "",
       "BDF glyph 'A' has 15 bitmap rows, its BBX says 16"},
      {"BDF row not hexadecimal",
       [&] { return writeFile("hex.bdf", bdf_head + glyph_a + "3G\n" + rows_15 + "ENDCHAR\nENDFONT\n"); }, "",
       "BDF glyph 'A' has a bitmap row '3G' that is not hexadecimal"},
      {"BDF row narrower than the BBX",
       [&] { return writeFile("narrow.bdf", bdf_head + glyph_a + "3\n" + rows_15 + "ENDCHAR\nENDFONT\n"); }, "",
       "BDF glyph 'A' has a bitmap row '3' shorter than its BBX width of 8 pixels"},
      {"BDF without ENDFONT", [&] { return writeFile("open.bdf", bdf_head + glyph_a + rows_16 + "ENDCHAR\n"); }, "",
       "BDF has no ENDFONT line: the file may be cut short"},
      {"BDF ending inside a glyph", [&] { return writeFile("inside.bdf", bdf_head + glyph_a + rows_16); }, "",
       "BDF ends inside glyph 'A'"},
      {"BDF glyph before the bounding box",
       [&] { return writeFile("nobox.bdf", "STARTFONT 2.1\n" + glyph_a + rows_16 + "ENDCHAR\nENDFONT\n"); }, "",
       "BDF has no FONTBOUNDINGBOX before glyph 'A'"},
      {"BDF bounding box not numbers",
       [] { return writeFile("box.bdf", "STARTFONT 2.1\nFONTBOUNDINGBOX 8 x 0 0\nENDFONT\n"); }, "",
       "BDF line 2 ('FONTBOUNDINGBOX 8 x 0 0') does not give the four numbers of a FONTBOUNDINGBOX"},
      {"BDF glyph without ENCODING",
       [&] {
         return writeFile("noenc.bdf",
                          bdf_head + "STARTCHAR A\nBBX 8 16 0 -4\nBITMAP\n" + rows_16 + "ENDCHAR\nENDFONT\n");
       },
       "", "BDF glyph 'A' has no ENCODING line"},
      {"BDF counting more glyphs than it holds",
       [&] {
         return writeFile("count.bdf", "STARTFONT 2.1\nFONTBOUNDINGBOX 8 16 0 -4\nCHARS 2\n" + glyph_a + rows_16 +
                                           "ENDCHAR\nENDFONT\n");
       },
       "", "BDF says CHARS 2 but holds 1 glyph"},
      {"text named .bdf", [] { return writeFile("plain.bdf", "FONT x\n"); }, "",
       "it is not a BDF font: it does not start with STARTFONT"},
      {"image that is no grid of 16 x 16 tiles",
       [] {
         sf::Image image;
         image.create(250, 250);
         const std::string path = tempDir() + "/250.png";
         EXPECT_TRUE(image.saveToFile(path));
         return path;
       },
       "", "image of 250 x 250 pixels is not a 16 x 16 grid of tiles"},
      {"text named .png", [] { return writeFile("text.png", "no pixels here"); }, "",
       "it is not an image that can be read (Image not of any known type, or corrupt)"},
      {"map that is missing", [&] { return good_png; }, "\x01",
       "map '{map}': the file cannot be opened (No such file or directory)"},
      {"map with a tile past 255", [&] { return good_png; }, "# tiles\n256 A\n",
       "map '{map}' line 2: '256' is not a tile index from 0 to 255"},
      {"map with a word for a code point", [&] { return good_png; }, "1 U+263A\n2 smile\n",
       "map '{map}' line 2: 'smile' is neither U+XXXX nor one character"},
      {"map with a surrogate", [&] { return good_png; }, "1 U+D800\n",
       "map '{map}' line 1: 'U+D800' is neither U+XXXX nor one character"},
      {"map with a tile alone", [&] { return good_png; }, "7 # nothing\n",
       "map '{map}' line 1: tile 7 is given no code point"},
  };

  // A font that loaded stays as it was when the next file is refused.
  zp::BitmapFont font;
  std::string reason;
  // Glyphs of 8 by 5 in code page 437 order, so the checks after each refusal can tell this font
  // from any other.
  const std::string good = writeFile("good.psf", psf1(0x00, 5, {}));
  ASSERT_TRUE(font.loadFromFile(good, "", reason)) << reason;
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.write();
    std::string map_path;
    // "\x01" marks the case whose map file must not exist; it is never written.
    if (c.map == "\x01") {
      map_path = tempDir() + "/missing.map";
    } else if (!c.map.empty()) {
      map_path = writeFile("broken.map", c.map);
    }
    std::string expected = c.reason;
    const size_t at = expected.find("{map}");
    // Replaces the "{map}" marker with the path this case used; five is the length of the marker.
    if (at != std::string::npos) expected.replace(at, 5, map_path);
    // Cleared so that this refusal must write its own reason.
    reason.clear();
    EXPECT_FALSE(font.loadFromFile(path, map_path, reason));
    EXPECT_EQ(reason, expected);
    // A refused file leaves the loaded font as it was: its path, glyph size and lookups are all
    // unchanged.
    EXPECT_EQ(font.getPath(), good);
    EXPECT_EQ(font.getGlyphSize(), sf::Vector2u(8, 5));
    EXPECT_EQ(font.findGlyph(U'░'), 176);
  }
}

// Moves a file to a name whose extension does not match its content.
std::string renamed(const std::string& path, const std::string& name) {
  const std::string new_path = tempDir() + "/" + name;
  EXPECT_EQ(std::rename(path.c_str(), new_path.c_str()), 0);
  return new_path;
}

TEST(BitmapFont, FormatIsTakenFromTheContentThenTheName) {
  const std::string psf_bytes = psf1(0x00, 4, {});
  struct Case {
    std::string path;
    zp::BitmapFont::Format format;
  };
  // A file's content decides its format over its extension, even a misleading one; only a file
  // that cannot be read is judged by its name, and the extension is matched without regard to
  // case.
  const Case cases[] = {
      {writeFile("console.bin", psf_bytes), zp::BitmapFont::PSF},
      {writeFile("console.dat", gzip(psf_bytes)), zp::BitmapFont::PSF},
      {writeFile("font.txt", "STARTFONT 2.1\n"), zp::BitmapFont::BDF},
      {renamed(writeTileset("sheet.png", 1, 1, [](int, int, int) { return sf::Color::White; }), "sheet.font"),
       zp::BitmapFont::IMAGE},
      {writeFile("truetype.png", std::string("\x00\x01\x00\x00\x00\x10", 6)), zp::BitmapFont::NOT_BITMAP},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf", zp::BitmapFont::NOT_BITMAP},
      {tempDir() + "/missing.PSF.GZ", zp::BitmapFont::PSF},
      {tempDir() + "/missing.bdf", zp::BitmapFont::BDF},
      {tempDir() + "/missing.tga", zp::BitmapFont::IMAGE},
      {tempDir() + "/missing.ttf", zp::BitmapFont::NOT_BITMAP},
      {writeFile("unknown.ttf", "plain text\n"), zp::BitmapFont::NOT_BITMAP},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zp::BitmapFont::formatOf(c.path), c.format) << c.path;
  }
}

// The console fonts Debian installs: every one loads, at the size its header
// gives, and Terminus's 'A' is the bitmap the file holds.
TEST(BitmapFont, ReadsTheInstalledConsoleFonts) {
  const std::string dir = "/usr/share/consolefonts";
  DIR* p_dir = opendir(dir.c_str());
  ASSERT_NE(p_dir, nullptr) << "console-setup-linux is not installed";
  int fonts = 0;
  while (dirent* p_entry = readdir(p_dir)) {
    const std::string name = p_entry->d_name;
    // Matches both plain .psf files and .psf.gz files.
    if (name.find(".psf") == std::string::npos) continue;
    const std::string path = dir + "/" + name;
    // The header, read here on its own.
    gzFile file = gzopen(path.c_str(), "rb");
    unsigned char header[32] = {};
    const int got = gzread(file, header, sizeof(header));
    gzclose(file);
    ASSERT_GE(got, 4) << name;
    // PSF 1 glyphs are always 8 pixels wide, and byte 3 holds the height.
    sf::Vector2u size(8, header[3]);
    // A PSF 2 header holds the height at byte 24 and the width at byte 28, little-endian; only the
    // low 16 bits are read.
    if (header[0] == 0x72) size = sf::Vector2u(header[28] | header[29] << 8, header[24] | header[25] << 8);
    zp::BitmapFont font;
    std::string reason;
    EXPECT_TRUE(font.loadFromFile(path, "", reason)) << name << ": " << reason;
    EXPECT_EQ(font.getGlyphSize(), size) << name;
    fonts++;
  }
  closedir(p_dir);
  // Guards against a directory that matched almost nothing, which would make the loop above prove
  // little.
  EXPECT_GE(fonts, 400);

  // Lat15-Terminus16: PSF 1, 256 glyphs of 16 bytes, then its table.
  const std::string path = dir + "/Lat15-Terminus16.psf.gz";
  gzFile file = gzopen(path.c_str(), "rb");
  std::vector<unsigned char> bytes(8192);
  // The buffer shrinks to the bytes gzread actually returned.
  bytes.resize(static_cast<size_t>(gzread(file, bytes.data(), 8192)));
  gzclose(file);
  // The 4-byte header and 256 glyphs of 16 bytes must both be present before glyph 65 is read from
  // the bytes.
  ASSERT_GT(bytes.size(), 4u + 256 * 16);
  zp::BitmapFont font;
  std::string reason;
  ASSERT_TRUE(font.loadFromFile(path, "", reason)) << reason;
  // Glyph 65 is 'A' in this font's table (checked by the lookup).
  ASSERT_EQ(font.findGlyph(U'A'), 65);
  Picture expected;
  for (int y = 0; y < 16; y++) {
    std::string row;
    // Row y of glyph 65 starts after the 4-byte header and 65 glyphs of 16 bytes, most significant
    // bit first.
    for (int x = 0; x < 8; x++) row += (bytes[static_cast<size_t>(4 + 65 * 16 + y)] & (0x80 >> x)) != 0 ? '#' : '.';
    expected.push_back(row);
  }
  EXPECT_EQ(pictureOf(font, 65), expected);
  // The font has no glyph for 'Ж' but does have one for '░'.
  EXPECT_EQ(font.findGlyph(U'Ж'), -1);
  EXPECT_NE(font.findGlyph(U'░'), -1);
}

}  // namespace

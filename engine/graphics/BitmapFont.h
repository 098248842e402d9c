// A font of fixed-size bitmap glyphs read from a file, for the window to draw
// pixel for pixel: a Linux console font, a BDF font or a tileset image. The
// window display owns the one in use. Loading needs no window. Internal to the
// engine: not installed.
//
//   BitmapFont font;
//   std::string reason;
//   if (!font.loadFromFile("Lat15-Terminus16.psf.gz", "", reason)) { /* log reason */ }
//   const int glyph = font.findGlyph(U'Ж');   // -1: draw font.getReplacementGlyph()
//   sf::IntRect source = font.getGlyphRect(glyph < 0 ? font.getReplacementGlyph() : glyph);
//
// The files read:
// - PSF version 1 and 2 (console fonts), plain or gzip-compressed, with their
//   Unicode table; without one, glyph i is code point i, except that a font
//   of 256 glyphs is taken to be in code page 437 order.
// - BDF: the cell is the FONTBOUNDINGBOX; each glyph's BBX is placed in it
//   from the baseline, and what falls outside the cell is cut off. ENCODING
//   -1 keeps a glyph that no code point draws.
// - Images that sf::Image reads (PNG, BMP, TGA, JPEG, GIF...) of 16 x 16 tiles
//   in code page 437 order: tile i draws the character i of that code page
//   (the graphic characters for 1 to 31 and 127, NBSP for 255, U+0000 for 0).
//   A tile's coverage is its alpha where any pixel of the image is not
//   opaque; in an opaque image, magenta #ff00ff is transparent and every other
//   pixel covers as much as its brightest channel, so that white glyphs on
//   black, glyphs in any colour on a magenta key and glyphs on a transparent
//   sheet all come out as drawn, in the cell's ink.
//
// A tileset's map (the configuration's font_map) is UTF-8 text, one tile a
// line: its index (0 to 255, or 0x00 to 0xff) and then the code points it
// draws, each as U+XXXX or as the character itself; a word starting with '#'
// begins a comment, so space and '#' themselves are written U+0020 and U+0023.
// A code point the map names is drawn by the map's tile only; tiles the map
// does not name keep their code page 437 character.
//
//   # tile 2 is the player, the heart a potion
//   2   @
//   3   U+2665 U+2764
//   0xdb U+2588
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include <SFML/Graphics.hpp>

namespace zp {

class BitmapFont {
 public:
  /// What a font file holds, as far as its first bytes tell.
  enum Format {
    NOT_BITMAP,  ///< not one of the formats below: a TrueType font, or unknown
    PSF,
    BDF,
    IMAGE,
  };

  /// The largest side of a glyph, in pixels.
  static constexpr int MAX_GLYPH_SIDE = 256;
  /// The largest side of the atlas, in pixels; no graphics driver the engine
  /// runs on holds less.
  static constexpr int MAX_ATLAS_SIDE = 8192;

  /// An empty font: no glyphs until a load succeeds.
  BitmapFont();

  /// The format of the file at path: by its content where that tells (also
  /// inside gzip), by its extension otherwise (".psf", ".psf.gz", ".bdf",
  /// ".png", ".bmp", ".tga", ".jpg", ".jpeg", ".gif"), NOT_BITMAP for
  /// TrueType content and every other name. A file that cannot be read is
  /// judged by its name.
  static Format formatOf(const std::string& path);

  /// Reads the font at path (map_path: the tileset's map, "" for code page
  /// 437 order; not used by PSF and BDF fonts). True on success; false with
  /// reason saying what is wrong with which file (no full stop at its end),
  /// the font then as it was before.
  bool loadFromFile(const std::string& path, const std::string& map_path, std::string& reason);

  /// The path the font was loaded from; empty before.
  const std::string& getPath() const;
  /// The size of every glyph, and so of a cell, in pixels; (0, 0) before a load.
  sf::Vector2u getGlyphSize() const;
  /// How many glyphs the font holds.
  int getGlyphCount() const;
  /// The glyph that draws code point ch; -1 when the font has none.
  int findGlyph(char32_t ch) const;
  /// The glyph drawn for code points the font lacks: the one of U+FFFD, else
  /// of '?', else glyph 0.
  int getReplacementGlyph() const;
  /// A code point the font draws: 'x' where it has one, else the lowest.
  char32_t getSomeCodePoint() const;
  /// Where glyph lies in the atlas, in pixels.
  sf::IntRect getGlyphRect(int glyph) const;
  /// Whether glyph covers no pixel.
  bool isBlank(int glyph) const;
  /// Every glyph in one image: white, the coverage in alpha. Its top-left 2 x 2
  /// pixels are opaque white and belong to no glyph, for drawing solid
  /// backgrounds from the same texture.
  const sf::Image& getAtlas() const;

 private:
  // A font being read: its glyphs' coverage (0 to 255, row by row, one glyph
  // after another) and the code points each draws.
  struct Glyphs {
    int width = 0;
    int height = 0;
    int count = 0;
    std::vector<unsigned char> coverage;
    std::vector<std::pair<char32_t, int>> codes;  // code point, glyph; the first of a code point wins
  };

  static bool readPsf(const std::vector<unsigned char>& bytes, Glyphs& glyphs, std::string& reason);
  static bool readBdf(const std::vector<unsigned char>& bytes, Glyphs& glyphs, std::string& reason);
  static bool readImage(const std::vector<unsigned char>& bytes, Glyphs& glyphs, std::string& reason);
  static bool readMap(const std::string& map_path, std::vector<std::pair<char32_t, int>>& codes, std::string& reason);
  // Makes glyphs the font's, with its atlas and lookup; false with a reason
  // when they do not fit one atlas or memory runs out.
  bool take(const std::string& path, Glyphs& glyphs, std::string& reason);

  std::string path;
  int glyph_width;
  int glyph_height;
  int glyph_count;
  int atlas_columns;
  sf::Image atlas;
  std::unordered_map<char32_t, int> glyph_of;
  std::vector<bool> blank;
  int replacement;
  char32_t some_code_point;
};

}  // namespace zp

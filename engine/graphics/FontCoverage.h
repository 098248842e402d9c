// Which code points a font file has glyphs for, read with FreeType from the
// same file the window's font was loaded from, so that a code point the font
// lacks is drawn as the font's replacement and reported once. The window
// display owns one per opening. Internal to the engine: not installed.
#pragma once

#include <string>
#include <unordered_set>

namespace zp {

class FontCoverage {
 public:
  FontCoverage();
  ~FontCoverage();

  FontCoverage(const FontCoverage&) = delete;
  FontCoverage& operator=(const FontCoverage&) = delete;

  /// Reads the character map of the font file and forgets which code points
  /// were reported. False, with one warning in the log, when FreeType cannot
  /// open the file; every code point then counts as present.
  bool open(const std::string& file);
  /// Lets go of the file.
  void close();

  /// Whether the font maps ch to a glyph of its own (true while no file is open).
  bool has(char32_t ch) const;
  /// What a code point the font lacks is drawn as: U+FFFD where the font has
  /// it; otherwise a code point the font lacks too, so that the font's
  /// missing-glyph box (glyph 0) is drawn, one copy for all of them.
  char32_t replacement() const;
  /// Writes the warning for a missing code point, the first time it is asked
  /// for that code point since open().
  void reportMissing(char32_t ch);

 private:
  // FreeType's handles, kept as opaque pointers so that its headers stay in
  // the source file.
  void* p_library;
  void* p_face;
  std::string file;
  char32_t replacement_code;
  std::unordered_set<char32_t> reported;
};

}  // namespace zp

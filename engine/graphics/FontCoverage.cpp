#include "graphics/FontCoverage.h"

#include <new>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <zephel/core/LogManager.h>

namespace zp {

namespace {

// U+FFFF is a noncharacter: no font maps it, so asking SFML for it draws the
// font's glyph 0.
constexpr char32_t NONCHARACTER = 0xFFFF;
constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

}  // namespace

FontCoverage::FontCoverage()
    : p_library(nullptr), p_face(nullptr), file(), replacement_code(REPLACEMENT_CHARACTER), reported() {}

FontCoverage::~FontCoverage() { close(); }

bool FontCoverage::open(const std::string& font_file) {
  close();
  reported.clear();
  file = font_file;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    library = nullptr;
  } else if (FT_New_Face(library, font_file.c_str(), 0, &face) != 0) {
    face = nullptr;
  }
  if (face == nullptr) {
    if (library != nullptr) FT_Done_FreeType(library);
    LogManager::getInstance().writeLog(
        "DisplayManager::startUp(): Warning! Unable to read which glyphs font '%s' has. Missing glyphs are not "
        "replaced.",
        font_file.c_str());
    return false;
  }
  // SFML picks the Unicode map of the face in the same way.
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  p_library = library;
  p_face = face;
  replacement_code = has(REPLACEMENT_CHARACTER) ? REPLACEMENT_CHARACTER : NONCHARACTER;
  if (has(replacement_code)) {
    // A font that maps even the noncharacter: its own glyph stands in.
    replacement_code = REPLACEMENT_CHARACTER;
  }
  return true;
}

void FontCoverage::close() {
  if (p_face != nullptr) FT_Done_Face(static_cast<FT_Face>(p_face));
  if (p_library != nullptr) FT_Done_FreeType(static_cast<FT_Library>(p_library));
  p_face = nullptr;
  p_library = nullptr;
}

bool FontCoverage::has(char32_t ch) const {
  if (p_face == nullptr) return true;
  return FT_Get_Char_Index(static_cast<FT_Face>(p_face), static_cast<FT_ULong>(ch)) != 0;
}

char32_t FontCoverage::replacement() const { return replacement_code; }

void FontCoverage::reportMissing(char32_t ch) {
  try {
    if (!reported.insert(ch).second) return;
  } catch (const std::bad_alloc&) {
    // Without room to remember it, the code point may be reported again.
  }
  LogManager::getInstance().writeLog(
      "DisplayManager::drawCharacter(): Warning! Font '%s' has no glyph for U+%04X. Drawing its replacement.",
      file.c_str(), static_cast<unsigned int>(ch));
}

}  // namespace zp

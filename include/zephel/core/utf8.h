/// \file
/// UTF-8, the engine's encoding of text: strings handed to the display, sprite
/// files and serialized text hold UTF-8, and a character is a code point
/// (char32_t). East Asian wide characters take two cells of the grid.
/// \code
/// std::u32string code_points;
/// size_t bad = 0;
/// if (!zp::decodeUtf8("Größe ░▒▓", code_points, bad)) { /* refuse, naming byte `bad` */ }
/// \endcode
#pragma once

#include <cstddef>
#include <string>

namespace zp {

/// The code points of UTF-8 text. True with them in code_points; false, with
/// code_points holding those before it and bad_offset the offset (from 0) of
/// the first byte that is not UTF-8: a stray continuation byte, a sequence cut
/// short, an overlong form, a surrogate or a value past U+10FFFF.
bool decodeUtf8(const std::string& text, std::u32string& code_points, size_t& bad_offset);
/// Whether text is UTF-8; when not, bad_offset as decodeUtf8 gives it.
bool isUtf8(const std::string& text, size_t& bad_offset);
/// One code point as UTF-8; U+FFFD for surrogates and values past U+10FFFF.
std::string encodeUtf8(char32_t code_point);
/// Code points as UTF-8, each as encodeUtf8 writes it.
std::string encodeUtf8(const std::u32string& code_points);

/// The cells a code point takes: 2 for East Asian wide and full-width
/// characters (CJK ideographs, Hangul, kana, full-width forms, most emoji), 1
/// for every other.
int columnsOf(char32_t code_point);
/// The cells a row of code points takes, each as columnsOf counts it.
int columnsOf(const std::u32string& code_points);

}  // namespace zp

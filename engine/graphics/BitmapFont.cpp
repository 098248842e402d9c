/*
 * Loads a monospaced bitmap font from a PSF, BDF or image file, gzipped or not, into one atlas
 * image and a map from code point to glyph index. loadFromFile reads the bytes and picks a reader
 * by signature, or by file name when no signature matches. The chosen reader (readPsf, readBdf or
 * readImage plus readMap) fills a Glyphs record with per-pixel coverage bytes and code point
 * pairs. take then lays the glyphs into the atlas, builds the lookup tables in locals, and assigns
 * the members only after every check has passed, so a refused file leaves the loaded font as it
 * was. Every failure is returned as a reason string rather than thrown.
 */
#include "graphics/BitmapFont.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <sstream>

#include <zlib.h>
#include <SFML/Graphics.hpp>

#include <zephel/core/utf8.h>

namespace zp {

namespace {

// More than any font or tileset holds; what goes past it is refused before
// memory is spent on it.
constexpr size_t MAX_FILE_BYTES = 64u << 20;

// The code point drawn by each of the 256 tile indices. It is used for image tiles a map leaves
// out and for 256-glyph PSF fonts without a table.
const char32_t CP437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A,
    0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190,
    0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029,
    0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045,
    0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061,
    0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D,
    0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C,
    0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564,
    0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The attribute lets the compiler check the arguments against fmt. vsnprintf cuts any result
// longer than 511 characters.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  char buffer[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof(buffer), fmt, args);
  va_end(args);
  return buffer;
}

// Reads at most limit bytes of the file, gunzipped when it is gzip data (zlib
// reads other files as they are). False with a reason; bytes then holds what
// was read.
bool readBytes(const std::string& path, size_t limit, std::vector<unsigned char>& bytes, std::string& reason) {
  bytes.clear();
  // Cleared so a gzopen failure that leaves errno at 0 is reported as out of memory rather than
  // with a stale error.
  errno = 0;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    reason = std::string("the file cannot be opened (") + std::strerror(errno != 0 ? errno : ENOMEM) + ")";
    return false;
  }
  bool good = true;
  unsigned char buffer[1 << 16];
  // Callers pass one byte more than they accept, so reaching the limit shows the file is too
  // large. For example, MAX_FILE_BYTES + 1 bytes read means the file is over the limit.
  while (bytes.size() < limit) {
    // At most one buffer's worth, and never past the limit; the value fits an unsigned int because
    // the buffer is 64 KiB.
    const unsigned int wanted = static_cast<unsigned int>(std::min(sizeof(buffer), limit - bytes.size()));
    errno = 0;
    const int got = gzread(file, buffer, wanted);
    // 0 is the end of the data with the code at Z_OK, which keeps good true; only Z_ERRNO or
    // another zlib code turns it into a failure.
    if (got <= 0) {
      int code = Z_OK;
      const char* p_message = gzerror(file, &code);
      if (code == Z_ERRNO) {
        reason = std::string("the file cannot be read (") + std::strerror(errno) + ")";
        good = false;
      } else if (code != Z_OK) {
        // zlib puts the path in front of its message: it is in the log line already.
        std::string message = p_message != nullptr ? p_message : "";
        const std::string prefix = path + ": ";
        if (message.compare(0, prefix.size(), prefix) == 0) message.erase(0, prefix.size());
        reason = "the gzip data is damaged (" + message + ")";
        good = false;
      }
      break;
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  // Reached on every path after a successful open, including failures, so the handle is not
  // leaked.
  gzclose(file);
  return good;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Compares only strlen(text) bytes, so a signature containing a zero byte cannot be checked with
// it.
bool startsWith(const std::vector<unsigned char>& bytes, const char* text) {
  const size_t length = std::strlen(text);
  return bytes.size() >= length && std::memcmp(bytes.data(), text, length) == 0;
}

// The two-byte signature starts a version 1 PSF and the four-byte one a version 2 PSF, which is
// how readPsf tells them apart.
bool isPsfMagic(const std::vector<unsigned char>& bytes) {
  return startsWith(bytes, "\x36\x04") || startsWith(bytes, "\x72\xb5\x4a\x86");
}

// Accepted with or without a leading UTF-8 byte order mark, which readBdf strips again from the
// first line.
bool isBdfMagic(const std::vector<unsigned char>& bytes) {
  return startsWith(bytes, "STARTFONT") || startsWith(bytes, "\xef\xbb\xbfSTARTFONT");
}

// The file's own signature wins over its name. For example, a file named x.png that starts with a
// PSF signature is read as PSF. The extension is consulted only when no signature matches.
BitmapFont::Format formatOfBytes(const std::vector<unsigned char>& bytes, const std::string& path) {
  if (isPsfMagic(bytes)) return BitmapFont::PSF;
  if (isBdfMagic(bytes)) return BitmapFont::BDF;
  if (startsWith(bytes, "\x89PNG") || startsWith(bytes, "BM") || startsWith(bytes, "GIF8") ||
      startsWith(bytes, "\xff\xd8\xff") || startsWith(bytes, "8BPS")) {
    return BitmapFont::IMAGE;
  }
  // TrueType, OpenType, collections and web fonts are the text font's.
  for (const char* font_magic : {"\x00\x01\x00\x00", "true", "typ1", "OTTO", "ttcf", "wOFF", "wOF2"}) {
    // memcmp over exactly four bytes instead of startsWith, because one signature begins with a
    // zero byte that strlen would treat as an empty string.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), font_magic, 4) == 0) return BitmapFont::NOT_BITMAP;
  }
  std::string name = path;
  // Lower-cased first, so FONT.PSF.GZ matches .psf.gz. TGA files are recognised only this way,
  // since no TGA signature is checked.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* end : {".psf", ".psf.gz", ".psfu", ".psfu.gz"}) {
    if (endsWith(name, end)) return BitmapFont::PSF;
  }
  for (const char* end : {".bdf", ".bdf.gz"}) {
    if (endsWith(name, end)) return BitmapFont::BDF;
  }
  for (const char* end : {".png", ".bmp", ".tga", ".jpg", ".jpeg", ".gif"}) {
    if (endsWith(name, end)) return BitmapFont::IMAGE;
  }
  return BitmapFont::NOT_BITMAP;
}

// The lowest byte comes first: 20 00 00 00 gives 32.
uint32_t littleEndian32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Where the glyphs go in an atlas: a grid about as wide as it is high, under a
// band of two rows whose first two pixels are the solid white the backgrounds
// are drawn with. False when it would be larger than MAX_ATLAS_SIDE.
bool atlasLayout(long long count, int width, int height, int& columns, int& atlas_width, int& atlas_height) {
  const long long most = BitmapFont::MAX_ATLAS_SIDE;
  // The total area is checked first, before any columns are chosen, which refuses impossible
  // counts early.
  if (count <= 0 || width <= 0 || height <= 0 || count * width * height > most * most) return false;
  // Picks columns so that the atlas is about square. For example, 256 glyphs of 8 x 16 give
  // ceil(sqrt(256 * 16 / 8)) = 23 columns and ceil(256 / 23) = 12 rows, an atlas of 184 x 194
  // pixels.
  long long wanted = static_cast<long long>(std::ceil(std::sqrt(static_cast<double>(count) * height / width)));
  // Never more columns than glyphs, never wider than the side limit allows, and at least 1.
  wanted = std::max(1LL, std::min({wanted, count, most / width}));
  const long long rows = (count + wanted - 1) / wanted;
  if (2 + rows * height > most) return false;
  columns = static_cast<int>(wanted);
  // At least 2 wide so the 2 x 2 white square fits even for a single 1-pixel-wide glyph.
  atlas_width = std::max(2, columns * width);
  atlas_height = static_cast<int>(2 + rows * height);
  return true;
}

std::string tooMany(long long count, int width, int height) {
  return format("%lld glyphs of %d x %d pixels do not fit an atlas of %d x %d pixels", count, width, height,
                BitmapFont::MAX_ATLAS_SIDE, BitmapFont::MAX_ATLAS_SIDE);
}

// Surrogates 0xD800 to 0xDFFF are refused, so the PSF table and BDF encodings never map one.
bool isCodePoint(long long value) { return value >= 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF); }

// The words of a line, split at spaces and tabs.
std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// A whole decimal number (with an optional sign) and nothing else.
bool parseInt(const std::string& text, long long& value) {
  // With at most 12 characters the value stays far inside long long, so no overflow check is
  // needed. A lone sign is refused below.
  if (text.empty() || text.size() > 12) return false;
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (i == text.size()) return false;
  long long result = 0;
  for (; i < text.size(); i++) {
    if (text[i] < '0' || text[i] > '9') return false;
    result = result * 10 + (text[i] - '0');
  }
  value = text[0] == '-' ? -result : result;
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// No sign or 0x prefix is accepted here; callers strip the prefix. At most 8 digits, so "1F" gives
// 31 and the largest result is 0xFFFFFFFF.
bool parseHex(const std::string& text, long long& value) {
  if (text.empty() || text.size() > 8) return false;
  value = 0;
  for (char c : text) {
    const int digit = hexDigit(c);
    if (digit < 0) return false;
    value = value * 16 + digit;
  }
  return true;
}

// A BDF glyph's bitmap rows placed in its cell. False with a reason.
bool placeBdfGlyph(const std::string& name, const std::vector<std::string>& rows, const long long bbx[4],
                   const long long box[4], unsigned char* p_cell, std::string& reason) {
  // The row count must equal the BBX height exactly. A glyph with height 0 and no BITMAP section
  // passes with no rows.
  if (static_cast<long long>(rows.size()) != bbx[1]) {
    reason = format("BDF glyph '%s' has %zu bitmap rows, its BBX says %lld", name.c_str(), rows.size(), bbx[1]);
    return false;
  }
  // Hex digits needed per row, as whole bytes: a width of 9 needs 2 bytes, so 4 digits. Longer
  // rows are accepted, and their extra digits are ignored.
  const size_t digits = static_cast<size_t>((bbx[0] + 7) / 8 * 2);
  // The cell's top is the font's ascent above the baseline; the glyph's top
  // is its own height and offset above it.
  const long long top = (box[1] + box[3]) - (bbx[1] + bbx[3]);
  const long long left = bbx[2] - box[2];
  for (size_t r = 0; r < rows.size(); r++) {
    const std::string& row = rows[r];
    // The whole row is checked as hex before its length, so a bad digit beyond the needed width
    // still fails the load.
    for (char c : row) {
      if (hexDigit(c) < 0) {
        reason = format("BDF glyph '%s' has a bitmap row '%s' that is not hexadecimal", name.c_str(), row.c_str());
        return false;
      }
    }
    if (row.size() < digits) {
      reason = format("BDF glyph '%s' has a bitmap row '%s' shorter than its BBX width of %lld pixels", name.c_str(),
                      row.c_str(), bbx[0]);
      return false;
    }
    const long long y = top + static_cast<long long>(r);
    // Rows and, below, columns outside the cell are clipped silently instead of refused.
    if (y < 0 || y >= box[1]) continue;
    for (long long c = 0; c < bbx[0]; c++) {
      const long long x = left + c;
      if (x < 0 || x >= box[0]) continue;
      // Pixel c is bit 8 >> (c % 4) of hex digit c / 4, leftmost pixel in the high bit. For
      // example, the row "A0" lights pixels 0 and 2.
      const int nibble = hexDigit(row[static_cast<size_t>(c / 4)]);
      // The cell was zero-filled by the caller, so only lit pixels are written, at full coverage.
      if (nibble & (8 >> (c % 4))) p_cell[y * box[0] + x] = 255;
    }
  }
  return true;
}

}  // namespace

// An empty font: findGlyph finds nothing, getGlyphRect gives empty rectangles and isBlank reports
// every index blank.
BitmapFont::BitmapFont()
    : path(),
      glyph_width(0),
      glyph_height(0),
      glyph_count(0),
      atlas_columns(1),
      atlas(),
      glyph_of(),
      blank(),
      replacement(0),
      some_code_point(0) {}

BitmapFont::Format BitmapFont::formatOf(const std::string& file_path) {
  std::vector<unsigned char> head;
  std::string ignored;
  try {
    // Only the first 64 bytes are read, and a failed read or exhausted memory leaves head empty.
    // Either way, the file name alone then decides.
    readBytes(file_path, 64, head, ignored);
  } catch (const std::bad_alloc&) {
    head.clear();
  }
  return formatOfBytes(head, file_path);
}

bool BitmapFont::loadFromFile(const std::string& file_path, const std::string& map_path, std::string& reason) {
  try {
    std::vector<unsigned char> bytes;
    if (!readBytes(file_path, MAX_FILE_BYTES + 1, bytes, reason)) return false;
    if (bytes.empty()) {
      reason = "the file is empty";
      return false;
    }
    if (bytes.size() > MAX_FILE_BYTES) {
      reason = format("the file is larger than %zu MiB", MAX_FILE_BYTES >> 20);
      return false;
    }
    Glyphs glyphs;
    switch (formatOfBytes(bytes, file_path)) {
      case PSF:
        if (!readPsf(bytes, glyphs, reason)) return false;
        break;
      case BDF:
        if (!readBdf(bytes, glyphs, reason)) return false;
        break;
      // Images carry no code points, so they come from the optional map and from CP437.
      case IMAGE: {
        if (!readImage(bytes, glyphs, reason)) return false;
        // The map's code points first: they win over the tiles' own.
        std::vector<std::pair<char32_t, int>> codes;
        // An empty map_path means no map; a map that fails to read refuses the whole font.
        if (!map_path.empty() && !readMap(map_path, codes, reason)) return false;
        std::set<int> mapped;
        for (const auto& code : codes) mapped.insert(code.second);
        // Tiles the map names get no CP437 entry. Since take keeps the first pair seen for each
        // code point, a code point the map gives to one tile also stays with that tile when CP437
        // lists it for another.
        for (int tile = 0; tile < 256; tile++) {
          if (mapped.count(tile) == 0) codes.emplace_back(CP437[tile], tile);
        }
        // readImage leaves glyphs.codes empty, so the swap simply moves the finished list in.
        glyphs.codes.swap(codes);
        break;
      }
      default:
        reason = "it is not a PSF, BDF or image file";
        return false;
    }
    return take(file_path, glyphs, reason);
  } catch (const std::bad_alloc&) {
    reason = "out of memory";
    return false;
  }
}

bool BitmapFont::readPsf(const std::vector<unsigned char>& bytes, Glyphs& glyphs, std::string& reason) {
  const size_t size = bytes.size();
  size_t header = 0;
  uint32_t count = 0;
  uint32_t glyph_bytes = 0;
  // Version 1 glyphs are always 8 pixels wide, one byte per row, so the height equals the byte
  // count.
  uint32_t width = 8;
  uint32_t height = 0;
  bool has_table = false;
  bool version_2 = false;
  if (startsWith(bytes, "\x36\x04")) {
    if (size < 4) {
      reason = format("PSF header is cut short: the file has %zu bytes", size);
      return false;
    }
    const unsigned char mode = bytes[2];
    // Mode bit 0x01 selects 512 glyphs instead of 256; bits 0x02 or 0x04 mean a Unicode table
    // follows the glyphs.
    count = (mode & 0x01) != 0 ? 512 : 256;
    glyph_bytes = bytes[3];
    height = glyph_bytes;
    has_table = (mode & 0x06) != 0;
    header = 4;
    if (glyph_bytes == 0) {
      reason = "PSF header says glyphs of 0 bytes";
      return false;
    }
  } else if (startsWith(bytes, "\x72\xb5\x4a\x86")) {
    if (size < 32) {
      reason = format("PSF header is cut short: the file has %zu bytes", size);
      return false;
    }
    version_2 = true;
    // Version 2 header fields are little-endian 32-bit words at offsets 8 to 28: header size,
    // flags, count, bytes per glyph, height and width.
    const uint32_t header_size = littleEndian32(&bytes[8]);
    has_table = (littleEndian32(&bytes[12]) & 0x01) != 0;
    count = littleEndian32(&bytes[16]);
    glyph_bytes = littleEndian32(&bytes[20]);
    height = littleEndian32(&bytes[24]);
    width = littleEndian32(&bytes[28]);
    // The glyphs start at header_size, which must cover the fixed 32 bytes and lie inside the
    // file.
    if (header_size < 32 || header_size > size) {
      reason = format("PSF header says it takes %u bytes; the file has %zu", header_size, size);
      return false;
    }
    header = header_size;
    if (width == 0 || height == 0 || width > MAX_GLYPH_SIDE || height > MAX_GLYPH_SIDE) {
      reason = format("PSF header says glyphs of %u x %u pixels, not 1 to %d a side", width, height, MAX_GLYPH_SIDE);
      return false;
    }
    // Each row is padded to whole bytes. For example, 9 x 16 glyphs need 2 bytes a row, so 32
    // bytes each.
    if (glyph_bytes != height * ((width + 7) / 8)) {
      reason = format("PSF header says glyphs of %u x %u pixels take %u bytes; they take %u", width, height,
                      glyph_bytes, height * ((width + 7) / 8));
      return false;
    }
  } else {
    // Reached when a file named .psf carries neither signature; the first bytes are shown in hex.
    reason = "it is not a PSF font: it starts with bytes";
    for (size_t i = 0; i < 4 && i < size; i++) reason += format(" %02x", bytes[i]);
    return false;
  }
  if (count == 0) {
    reason = "PSF header says it holds no glyphs";
    return false;
  }
  // Computed in 64 bits, so a header giving enormous counts cannot wrap around and pass the size
  // check.
  const uint64_t end = header + static_cast<uint64_t>(count) * glyph_bytes;
  if (end > size) {
    reason = format("PSF header says %u glyphs of %u bytes; the file ends after %zu bytes", count, glyph_bytes, size);
    return false;
  }
  int columns = 0, atlas_width = 0, atlas_height = 0;
  // The layout is checked before the coverage buffer is allocated, so an absurd glyph count is
  // refused before memory is spent on it.
  if (!atlasLayout(count, static_cast<int>(width), static_cast<int>(height), columns, atlas_width, atlas_height)) {
    reason = tooMany(count, static_cast<int>(width), static_cast<int>(height));
    return false;
  }

  glyphs.width = static_cast<int>(width);
  glyphs.height = static_cast<int>(height);
  glyphs.count = static_cast<int>(count);
  glyphs.coverage.assign(static_cast<size_t>(count) * width * height, 0);
  const uint32_t row_bytes = (width + 7) / 8;
  for (uint32_t g = 0; g < count; g++) {
    const unsigned char* p_glyph = &bytes[header + static_cast<size_t>(g) * glyph_bytes];
    unsigned char* p_out = &glyphs.coverage[static_cast<size_t>(g) * width * height];
    for (uint32_t y = 0; y < height; y++) {
      for (uint32_t x = 0; x < width; x++) {
        // The leftmost pixel is the high bit of each row's first byte. With width 10, pixel 9 is
        // bit 0x40 of the row's second byte.
        if (p_glyph[y * row_bytes + x / 8] & (0x80 >> (x % 8))) p_out[y * width + x] = 255;
      }
    }
  }

  if (!has_table) {
    // Without a table a font of 256 glyphs is taken to be the PC's own.
    for (uint32_t g = 0; g < count; g++) glyphs.codes.emplace_back(count == 256 ? CP437[g] : g, static_cast<int>(g));
    return true;
  }
  // The table lists, glyph by glyph, the code points it draws, then sequences
  // of combining characters (kept out: a cell draws one code point), then an end mark.
  size_t at = static_cast<size_t>(end);
  for (uint32_t g = 0; g < count; g++) {
    bool in_sequences = false;
    if (!version_2) {
      for (;;) {
        if (at + 2 > size) {
          reason = format("PSF Unicode table ends at glyph %u of %u", g, count);
          return false;
        }
        // Version 1 entries are 16-bit little-endian values: 0xFFFF ends the glyph's entries and
        // 0xFFFE starts its sequences.
        const uint32_t value = bytes[at] | static_cast<uint32_t>(bytes[at + 1]) << 8;
        at += 2;
        if (value == 0xFFFF) break;
        if (value == 0xFFFE) in_sequences = true;
        if (!in_sequences && isCodePoint(value)) glyphs.codes.emplace_back(value, static_cast<int>(g));
      }
      continue;
    }
    std::string singles;
    for (;;) {
      if (at >= size) {
        reason = format("PSF Unicode table ends at glyph %u of %u", g, count);
        return false;
      }
      const unsigned char byte = bytes[at++];
      // Version 2 entries are UTF-8 bytes: 0xFF ends the glyph and 0xFE starts sequences. Neither
      // byte can occur in UTF-8.
      if (byte == 0xFF) break;
      if (byte == 0xFE) in_sequences = true;
      if (!in_sequences) singles += static_cast<char>(byte);
    }
    std::u32string code_points;
    size_t bad_offset = 0;
    // A single glyph with bad UTF-8 refuses the whole font.
    if (!decodeUtf8(singles, code_points, bad_offset)) {
      reason = format("PSF Unicode table of glyph %u is not UTF-8", g);
      return false;
    }
    for (char32_t code_point : code_points) glyphs.codes.emplace_back(code_point, static_cast<int>(g));
  }
  return true;
}

bool BitmapFont::readBdf(const std::vector<unsigned char>& bytes, Glyphs& glyphs, std::string& reason) {
  const std::string text(bytes.begin(), bytes.end());
  bool started = false;
  bool ended = false;
  bool in_properties = false;
  bool has_box = false;
  long long box[4] = {0, 0, 0, 0};  // width, height, x and y offset of the cell from the origin
  long long declared = -1;
  // The glyph being read.
  bool in_glyph = false;
  bool in_bitmap = false;
  std::string name;
  long long encoding = -1;
  bool has_encoding = false;
  long long bbx[4] = {0, 0, 0, 0};
  bool has_bbx = false;
  std::vector<std::string> rows;

  size_t start = 0;
  int line_number = 0;
  // Reading stops at ENDFONT; anything after it is never looked at.
  while (start < text.size() && !ended) {
    size_t stop = text.find('\n', start);
    if (stop == std::string::npos) stop = text.size();
    std::string line = text.substr(start, stop - start);
    start = stop + 1;
    line_number++;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line_number == 1 && line.compare(0, 3, "\xef\xbb\xbf") == 0) line.erase(0, 3);
    const std::vector<std::string> words = wordsOf(line);
    if (words.empty()) continue;
    const std::string& key = words[0];
    // The numbers after the key, all of them whole.
    auto numbers = [&](int wanted, long long* p_values) {
      if (static_cast<int>(words.size()) < wanted + 1) return false;
      for (int i = 0; i < wanted; i++) {
        if (!parseInt(words[static_cast<size_t>(i + 1)], p_values[i])) return false;
      }
      return true;
    };
    // Returns false, so return badLine(...) leaves readBdf with the reason already set.
    auto badLine = [&](const char* what) {
      reason = format("BDF line %d ('%s') does not give %s", line_number, line.c_str(), what);
      return false;
    };

    bool glyph_ends = false;
    // The first non-blank line must be STARTFONT.
    if (!started) {
      if (key != "STARTFONT") {
        reason = "it is not a BDF font: it does not start with STARTFONT";
        return false;
      }
      started = true;
    } else if (in_properties) {
      if (key == "ENDPROPERTIES") in_properties = false;
    } else if (in_bitmap) {
      if (key == "ENDCHAR") {
        in_glyph = in_bitmap = false;
        glyph_ends = true;
      } else {
        // Bitmap rows are kept as whole trimmed lines and checked later by placeBdfGlyph.
        rows.push_back(line);
      }
    } else if (in_glyph) {
      if (key == "ENCODING") {
        if (!numbers(1, &encoding)) return badLine("an encoding");
        has_encoding = true;
      } else if (key == "BBX") {
        if (!numbers(4, bbx)) return badLine("the four numbers of a BBX");
        // A BBX may be up to four times the cell side, because whatever lies outside the cell is
        // clipped; only negative or larger sizes are refused.
        if (bbx[0] < 0 || bbx[1] < 0 || bbx[0] > 4 * MAX_GLYPH_SIDE || bbx[1] > 4 * MAX_GLYPH_SIDE) {
          reason = format("BDF glyph '%s' has a BBX of %lld x %lld pixels", name.c_str(), bbx[0], bbx[1]);
          return false;
        }
        has_bbx = true;
      } else if (key == "BITMAP") {
        in_bitmap = true;
      } else if (key == "ENDCHAR") {
        in_glyph = false;
        glyph_ends = true;
      }
    } else if (key == "STARTPROPERTIES") {
      in_properties = true;
    } else if (key == "FONTBOUNDINGBOX") {
      if (!numbers(4, box)) return badLine("the four numbers of a FONTBOUNDINGBOX");
      if (box[0] < 1 || box[1] < 1 || box[0] > MAX_GLYPH_SIDE || box[1] > MAX_GLYPH_SIDE) {
        reason =
            format("BDF FONTBOUNDINGBOX of %lld x %lld pixels is not 1 to %d a side", box[0], box[1], MAX_GLYPH_SIDE);
        return false;
      }
      has_box = true;
    } else if (key == "CHARS") {
      // Only recorded here; it is compared with the real count after ENDFONT.
      if (!numbers(1, &declared)) return badLine("a number of glyphs");
    } else if (key == "STARTCHAR") {
      // The name is whatever follows "STARTCHAR " (10 characters). It is used in messages only.
      name = line.size() > 10 ? line.substr(10) : "";
      // The cell size must be known before the first glyph, since each glyph is placed into a cell
      // as soon as it ends.
      if (!has_box) {
        reason = format("BDF has no FONTBOUNDINGBOX before glyph '%s'", name.c_str());
        return false;
      }
      in_glyph = true;
      // The flags are reset for each glyph, so a glyph cannot inherit the previous one's ENCODING
      // or BBX lines.
      has_encoding = has_bbx = false;
      rows.clear();
    } else if (key == "ENDFONT") {
      ended = true;
    }
    if (!glyph_ends) continue;
    if (!has_encoding) {
      reason = format("BDF glyph '%s' has no ENCODING line", name.c_str());
      return false;
    }
    if (!has_bbx) {
      reason = format("BDF glyph '%s' has no BBX line", name.c_str());
      return false;
    }
    const long long count = glyphs.count + 1;
    int columns = 0, atlas_width = 0, atlas_height = 0;
    // Checked for each new glyph, so a font with too many glyphs is refused as soon as it stops
    // fitting, before more memory is used.
    if (!atlasLayout(count, static_cast<int>(box[0]), static_cast<int>(box[1]), columns, atlas_width, atlas_height)) {
      reason = tooMany(count, static_cast<int>(box[0]), static_cast<int>(box[1]));
      return false;
    }
    const size_t cell = static_cast<size_t>(box[0] * box[1]);
    // A zero-filled cell is appended, and the glyph is drawn into it in place.
    glyphs.coverage.resize(glyphs.coverage.size() + cell, 0);
    if (!placeBdfGlyph(name, rows, bbx, box, &glyphs.coverage[glyphs.coverage.size() - cell], reason)) return false;
    // ENCODING -1 (with or without a number of its own) is a glyph no code point draws.
    if (isCodePoint(encoding)) glyphs.codes.emplace_back(static_cast<char32_t>(encoding), glyphs.count);
    glyphs.count++;
  }
  if (!started) {
    reason = "it is not a BDF font: it does not start with STARTFONT";
    return false;
  }
  if (in_glyph) {
    reason = format("BDF ends inside glyph '%s'", name.c_str());
    return false;
  }
  if (!ended) {
    reason = "BDF has no ENDFONT line: the file may be cut short";
    return false;
  }
  if (glyphs.count == 0) {
    reason = "BDF holds no glyphs";
    return false;
  }
  // A missing CHARS line (still -1) is not checked; a wrong one refuses the font.
  if (declared >= 0 && declared != glyphs.count) {
    reason = format("BDF says CHARS %lld but holds %d glyph%s", declared, glyphs.count, glyphs.count == 1 ? "" : "s");
    return false;
  }
  glyphs.width = static_cast<int>(box[0]);
  glyphs.height = static_cast<int>(box[1]);
  return true;
}

bool BitmapFont::readImage(const std::vector<unsigned char>& bytes, Glyphs& glyphs, std::string& reason) {
  sf::Image image;
  // The image loader says why it failed on SFML's error stream only.
  std::ostringstream said;
  // SFML's error stream is pointed at a local buffer only for the load and then restored, so later
  // SFML messages go where they did before.
  std::streambuf* p_before = sf::err().rdbuf(said.rdbuf());
  const bool loaded = image.loadFromMemory(bytes.data(), bytes.size());
  sf::err().rdbuf(p_before);
  if (!loaded) {
    std::string why = said.str();
    const size_t at = why.find("Reason: ");
    // Only the text after "Reason: " is kept. When that marker is absent, the reason carries no
    // detail.
    why = at == std::string::npos ? "" : why.substr(at + 8);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    reason = "it is not an image that can be read" + (why.empty() ? std::string() : " (" + why + ")");
    return false;
  }
  const sf::Vector2u size = image.getSize();
  // The image must be a 16 x 16 grid of equal tiles: 128 x 256 pixels gives tiles of 8 x 16.
  if (size.x < 16 || size.y < 16 || size.x % 16 != 0 || size.y % 16 != 0) {
    reason = format("image of %u x %u pixels is not a 16 x 16 grid of tiles", size.x, size.y);
    return false;
  }
  const int width = static_cast<int>(size.x / 16);
  const int height = static_cast<int>(size.y / 16);
  if (width > MAX_GLYPH_SIDE || height > MAX_GLYPH_SIDE) {
    reason = format("tiles of %d x %d pixels are larger than %d a side", width, height, MAX_GLYPH_SIDE);
    return false;
  }
  const sf::Uint8* p_pixels = image.getPixelsPtr();
  const size_t pixel_count = static_cast<size_t>(size.x) * size.y;
  bool transparent = false;
  // One non-opaque pixel is enough to switch the whole image to alpha as coverage.
  for (size_t i = 0; i < pixel_count && !transparent; i++) transparent = p_pixels[4 * i + 3] != 255;
  glyphs.width = width;
  glyphs.height = height;
  glyphs.count = 256;
  glyphs.coverage.assign(pixel_count, 0);
  for (int tile = 0; tile < 256; tile++) {
    unsigned char* p_out = &glyphs.coverage[static_cast<size_t>(tile) * width * height];
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        // Tile t sits at grid column t % 16 and row t / 16. With 8 x 16 tiles, tile 17 starts at
        // pixel x 8, y 16.
        const size_t pixel = static_cast<size_t>((tile / 16 * height + y)) * size.x + (tile % 16 * width + x);
        const sf::Uint8* p = &p_pixels[4 * pixel];
        unsigned char coverage = p[3];
        if (!transparent) {
          // In a fully opaque image, pure magenta counts as empty and any other pixel takes its
          // brightest channel: (200, 40, 10) gives coverage 200.
          const bool key = p[0] == 255 && p[1] == 0 && p[2] == 255;
          coverage = key ? 0 : std::max({p[0], p[1], p[2]});
        }
        p_out[y * width + x] = coverage;
      }
    }
  }
  return true;
}

bool BitmapFont::readMap(const std::string& map_path, std::vector<std::pair<char32_t, int>>& codes,
                         std::string& reason) {
  std::vector<unsigned char> bytes;
  // Maps get the same size limit as fonts, and their messages are prefixed with the map's path.
  if (!readBytes(map_path, MAX_FILE_BYTES + 1, bytes, reason)) {
    reason = "map '" + map_path + "': " + reason;
    return false;
  }
  if (bytes.size() > MAX_FILE_BYTES) {
    reason = format("map '%s' is larger than %zu MiB", map_path.c_str(), MAX_FILE_BYTES >> 20);
    return false;
  }
  const std::string text(bytes.begin(), bytes.end());
  std::istringstream lines(text);
  std::string line;
  int line_number = 0;
  while (std::getline(lines, line)) {
    line_number++;
    std::vector<std::string> words = wordsOf(line);
    for (size_t i = 0; i < words.size(); i++) {
      // A word starting with # drops itself and the rest of the line, so comments may follow the
      // entries.
      if (words[i][0] == '#') {
        words.resize(i);
        break;
      }
    }
    if (words.empty()) continue;
    long long tile = -1;
    const std::string& index = words[0];
    // Tile indices are decimal or 0x hex: "65" and "0x41" both give 65, while "+65" and "-1" are
    // refused.
    const bool parsed = index.size() > 2 && (index.compare(0, 2, "0x") == 0 || index.compare(0, 2, "0X") == 0)
                            ? parseHex(index.substr(2), tile)
                            : index[0] != '-' && index[0] != '+' && parseInt(index, tile);
    if (!parsed || tile < 0 || tile > 255) {
      reason = format("map '%s' line %d: '%s' is not a tile index from 0 to 255", map_path.c_str(), line_number,
                      index.c_str());
      return false;
    }
    // A tile index with no code point after it is an error rather than a skipped line.
    if (words.size() == 1) {
      reason = format("map '%s' line %d: tile %lld is given no code point", map_path.c_str(), line_number, tile);
      return false;
    }
    for (size_t i = 1; i < words.size(); i++) {
      const std::string& word = words[i];
      long long value = -1;
      std::u32string code_points;
      size_t bad_offset = 0;
      // Each further word is U+ hex or exactly one UTF-8 character, so "U+41" and "A" give the
      // same code point and "AB" is refused.
      if (word.size() > 2 && (word[0] == 'U' || word[0] == 'u') && word[1] == '+') {
        if (!parseHex(word.substr(2), value) || !isCodePoint(value)) value = -1;
      } else if (decodeUtf8(word, code_points, bad_offset) && code_points.size() == 1) {
        value = code_points[0];
      }
      if (value < 0) {
        reason = format("map '%s' line %d: '%s' is neither U+XXXX nor one character", map_path.c_str(), line_number,
                        word.c_str());
        return false;
      }
      // One line may give a tile several code points, and several lines may give the same code
      // point; take keeps only the first pair for each code point.
      codes.emplace_back(static_cast<char32_t>(value), static_cast<int>(tile));
    }
  }
  return true;
}

bool BitmapFont::take(const std::string& file_path, Glyphs& glyphs, std::string& reason) {
  int columns = 0, atlas_width = 0, atlas_height = 0;
  // Checked again here because images reach take without having had their layout checked.
  if (!atlasLayout(glyphs.count, glyphs.width, glyphs.height, columns, atlas_width, atlas_height)) {
    reason = tooMany(glyphs.count, glyphs.width, glyphs.height);
    return false;
  }
  std::unordered_map<char32_t, int> new_glyph_of;
  // emplace never overwrites, so the first pair listed for a code point decides its glyph.
  for (const auto& code : glyphs.codes) new_glyph_of.emplace(code.first, code.second);
  if (new_glyph_of.empty()) {
    reason = "no glyph of it is given a code point";
    return false;
  }
  sf::Image new_atlas;
  // The atlas starts as transparent white, so glyph pixels only need their alpha set to their
  // coverage.
  new_atlas.create(static_cast<unsigned int>(atlas_width), static_cast<unsigned int>(atlas_height),
                   sf::Color(255, 255, 255, 0));
  // The opaque 2 x 2 square at the top left is what backgrounds are drawn with, above the glyph
  // rows.
  for (unsigned int y = 0; y < 2; y++) {
    for (unsigned int x = 0; x < 2; x++) new_atlas.setPixel(x, y, sf::Color::White);
  }
  std::vector<bool> new_blank(static_cast<size_t>(glyphs.count), true);
  const size_t cell = static_cast<size_t>(glyphs.width) * glyphs.height;
  for (int g = 0; g < glyphs.count; g++) {
    const unsigned char* p_glyph = &glyphs.coverage[static_cast<size_t>(g) * cell];
    // Glyph g goes to column g % columns, below the 2-pixel band. With 23 columns, glyph 30 lands
    // at column 7 of the second row.
    const unsigned int left = static_cast<unsigned int>(g % columns * glyphs.width);
    const unsigned int top = static_cast<unsigned int>(2 + g / columns * glyphs.height);
    for (int y = 0; y < glyphs.height; y++) {
      for (int x = 0; x < glyphs.width; x++) {
        const unsigned char coverage = p_glyph[y * glyphs.width + x];
        if (coverage == 0) continue;
        // A glyph stays blank only if none of its pixels has any coverage.
        new_blank[static_cast<size_t>(g)] = false;
        new_atlas.setPixel(left + static_cast<unsigned int>(x), top + static_cast<unsigned int>(y),
                           sf::Color(255, 255, 255, coverage));
      }
    }
  }
  char32_t some = 0;
  // 'x' when the font has it; otherwise the smallest mapped code point.
  if (new_glyph_of.count(U'x') != 0) {
    some = U'x';
  } else {
    some = std::min_element(new_glyph_of.begin(), new_glyph_of.end())->first;
  }
  int new_replacement = 0;
  // U+FFFD is preferred, then '?', and glyph 0 when the font has neither.
  for (char32_t candidate : {U'\uFFFD', U'?'}) {
    const auto found = new_glyph_of.find(candidate);
    if (found != new_glyph_of.end()) {
      new_replacement = found->second;
      break;
    }
  }

  // Everything below only assigns values that are already built; every refusal happened above,
  // before any member changed.
  path = file_path;
  glyph_width = glyphs.width;
  glyph_height = glyphs.height;
  glyph_count = glyphs.count;
  atlas_columns = columns;
  atlas = new_atlas;
  glyph_of.swap(new_glyph_of);
  blank.swap(new_blank);
  replacement = new_replacement;
  some_code_point = some;
  return true;
}

const std::string& BitmapFont::getPath() const { return path; }

sf::Vector2u BitmapFont::getGlyphSize() const {
  return sf::Vector2u(static_cast<unsigned int>(glyph_width), static_cast<unsigned int>(glyph_height));
}

int BitmapFont::getGlyphCount() const { return glyph_count; }

int BitmapFont::findGlyph(char32_t ch) const {
  const auto found = glyph_of.find(ch);
  // -1 tells the caller that no glyph is mapped, so it can fall back to getReplacementGlyph.
  return found == glyph_of.end() ? -1 : found->second;
}

int BitmapFont::getReplacementGlyph() const { return replacement; }

char32_t BitmapFont::getSomeCodePoint() const { return some_code_point; }

sf::IntRect BitmapFont::getGlyphRect(int glyph) const {
  // Indices outside the font give an empty rectangle instead of reading past the atlas.
  if (glyph < 0 || glyph >= glyph_count) return sf::IntRect(0, 0, 0, 0);
  // The same placement take used: column glyph % atlas_columns, below the 2-pixel band.
  return sf::IntRect(glyph % atlas_columns * glyph_width, 2 + glyph / atlas_columns * glyph_height, glyph_width,
                     glyph_height);
}

bool BitmapFont::isBlank(int glyph) const {
  // Out-of-range indices also count as blank, so a caller can skip drawing them.
  return glyph < 0 || glyph >= glyph_count || blank[static_cast<size_t>(glyph)];
}

const sf::Image& BitmapFont::getAtlas() const { return atlas; }

}  // namespace zp

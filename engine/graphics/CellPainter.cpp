#include "graphics/CellPainter.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

// The copy into the window needs OpenGL 3.0's framebuffer objects, which
// SFML's header leaves out.
#define GL_GLEXT_PROTOTYPES
#include <SFML/Graphics.hpp>
#include <SFML/OpenGL.hpp>

#include <GL/glext.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zp {

namespace {

// Open addressing stays fast while at most half the places are taken.
constexpr size_t TABLE_SIZE = size_t(1) << 15;
constexpr size_t SEEN_SIZE = size_t(1) << 15;
// Room for the alphas of about ten thousand glyphs of the default look.
constexpr size_t POOL_SIZE = size_t(8) << 20;
// Glyphs drawn in one pass must not overlap; their boxes are kept apart in
// blocks of this many pixels.
constexpr int BLOCK = 8;
constexpr int MAX_PASSES = 16;
constexpr char32_t NO_KEY = 0xFFFFFFFF;

std::uint32_t bitsOf(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// The driver's 8-bit products, as measured on every pair of values: texel
// times vertex colour rounds one way, the blending unit's factors another.
inline int modulate(int x, int y) {
  const int t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}
inline int scale(int x, int y) {
  const int t = x * y;
  return (t + (t >> 8) + 128) >> 8;
}

#ifdef __SSE2__
// scale() on eight 16-bit lanes at once.
inline __m128i scale8(__m128i x, __m128i y) {
  const __m128i t = _mm_mullo_epi16(x, y);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(128)), 8);
}
#endif

// Pixels are kept as the window keeps them, blue, green, red, alpha in
// memory, so that the driver copies them into it as they are.

// Blends ink over count pixels of a row by white texels of these alphas, as
// over() does for each (with the alpha channel staying 255).
void blendRow(std::uint32_t* p_row, const unsigned char* p_alphas, int count, sf::Color ink,
              const unsigned char* p_scaled) {
  int x = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(255);
  const __m128i ink16 = _mm_setr_epi16(ink.b, ink.g, ink.r, 255, ink.b, ink.g, ink.r, 255);
  for (; x + 4 <= count; x += 4) {
    std::uint32_t four_alphas = 0;
    std::memcpy(&four_alphas, p_alphas + x, sizeof(four_alphas));
    if (four_alphas == 0) continue;
    const __m128i alphas = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four_alphas)), zero);
    const __m128i pairs = _mm_unpacklo_epi16(alphas, alphas);
    const __m128i alpha_low = _mm_unpacklo_epi32(pairs, pairs);
    const __m128i alpha_high = _mm_unpackhi_epi32(pairs, pairs);
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_row + x));
    const __m128i dst_low = _mm_unpacklo_epi8(dst, zero);
    const __m128i dst_high = _mm_unpackhi_epi8(dst, zero);
    const __m128i out_low = _mm_add_epi16(scale8(ink16, alpha_low), scale8(dst_low, _mm_sub_epi16(full, alpha_low)));
    const __m128i out_high =
        _mm_add_epi16(scale8(ink16, alpha_high), scale8(dst_high, _mm_sub_epi16(full, alpha_high)));
    // Packing saturates at 255, as the blending unit does.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p_row + x), _mm_packus_epi16(out_low, out_high));
  }
#endif
  for (; x < count; x++) {
    const int alpha = p_alphas[x];
    const unsigned char* p_ink = p_scaled + alpha * 256;
    const unsigned char* p_rest = p_scaled + (255 - alpha) * 256;
    const std::uint32_t dst = p_row[x];
    p_row[x] = static_cast<std::uint32_t>(std::min(255, p_ink[ink.b] + p_rest[dst & 0xFF])) |
               static_cast<std::uint32_t>(std::min(255, p_ink[ink.g] + p_rest[(dst >> 8) & 0xFF])) << 8 |
               static_cast<std::uint32_t>(std::min(255, p_ink[ink.r] + p_rest[(dst >> 16) & 0xFF])) << 16 | 0xFF000000u;
  }
}

inline std::uint32_t pack(int r, int g, int b) {
  return static_cast<std::uint32_t>(b) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(r) << 16 |
         0xFF000000u;
}

// src over dst with src's alpha, as the blending unit does it on an opaque
// target (which stays opaque).
inline std::uint32_t over(std::uint32_t dst, int r, int g, int b, int alpha) {
  const int rest = 255 - alpha;
  const int out_b = std::min(255, scale(b, alpha) + scale(static_cast<int>(dst & 0xFF), rest));
  const int out_g = std::min(255, scale(g, alpha) + scale(static_cast<int>((dst >> 8) & 0xFF), rest));
  const int out_r = std::min(255, scale(r, alpha) + scale(static_cast<int>((dst >> 16) & 0xFF), rest));
  return pack(out_r, out_g, out_b);
}

sf::IntRect intersection(const sf::IntRect& a, const sf::IntRect& b) {
  sf::IntRect both;
  if (!a.intersects(b, both)) return sf::IntRect();
  return both;
}

bool sameView(const sf::View& a, const sf::View& b) {
  return a.getCenter() == b.getCenter() && a.getSize() == b.getSize() && a.getRotation() == b.getRotation() &&
         a.getViewport() == b.getViewport();
}

}  // namespace

CellPainter::CellPainter()
    : look_serial(0),
      target_size(0, 0),
      page_size(0, 0),
      view(),
      valid(false),
      glyphs(),
      glyph_count(0),
      pool(),
      pool_used(0),
      readback(),
      seen(),
      seen_count(0),
      unseen_frames(0),
      frames_to_skip(0),
      placed(),
      pending(),
      pending_cells(),
      pending_pass(),
      occupied(),
      band_first(),
      band_cells(),
      frame(),
      p_window(nullptr),
      copy_texture(0),
      copy_framebuffer(0),
      copy_size(0, 0),
      copy_unavailable(false) {}

CellPainter::~CellPainter() { releaseCopy(); }

void CellPainter::releaseCopy() {
  if (p_window != nullptr && (copy_framebuffer != 0 || copy_texture != 0) && p_window->setActive(true)) {
    // A framebuffer object belongs to the context it was made in.
    if (copy_framebuffer != 0) glDeleteFramebuffers(1, &copy_framebuffer);
    if (copy_texture != 0) glDeleteTextures(1, &copy_texture);
  }
  copy_framebuffer = 0;
  copy_texture = 0;
  copy_size = sf::Vector2u(0, 0);
}

void CellPainter::forget() {
  for (Glyph& glyph : glyphs) glyph.used = false;
  glyph_count = 0;
  pool_used = 0;
  for (Key& key : seen) key.ch = NO_KEY;
  seen_count = 0;
  valid = false;
}

std::uint32_t CellPainter::hashOf(const Key& key) {
  std::uint32_t h = static_cast<std::uint32_t>(key.ch) * 0x9E3779B1u;
  h ^= key.x * 0x85EBCA77u;
  h = (h << 13 | h >> 19) ^ key.y * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  return h;
}

int CellPainter::find(const Key& key) const {
  if (glyphs.empty()) return -1;
  const size_t mask = glyphs.size() - 1;
  for (size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
    const Glyph& glyph = glyphs[i];
    if (!glyph.used) return -1;
    if (glyph.key == key) return static_cast<int>(i);
  }
}

int CellPainter::add(const Key& key, const sf::IntRect& box) {
  try {
    if (glyphs.empty()) {
      glyphs.resize(TABLE_SIZE, Glyph{Key{NO_KEY, 0, 0}, false, false, -1, sf::IntRect(), sf::IntRect(), 0});
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (static_cast<size_t>(glyph_count) >= TABLE_SIZE / 2) return -1;
  const size_t mask = glyphs.size() - 1;
  size_t i = hashOf(key) & mask;
  while (glyphs[i].used) i = (i + 1) & mask;
  glyphs[i] = Glyph{key, true, false, -1, box, sf::IntRect(), 0};
  glyph_count++;
  return static_cast<int>(i);
}

bool CellPainter::seenBefore(const Key& key) {
  if (seen.empty()) {
    try {
      seen.resize(SEEN_SIZE, Key{NO_KEY, 0, 0});
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  const size_t mask = SEEN_SIZE - 1;
  size_t i = hashOf(key) & mask;
  for (; seen[i].ch != NO_KEY; i = (i + 1) & mask) {
    if (seen[i] == key) return true;
  }
  if (seen_count >= static_cast<int>(SEEN_SIZE / 2)) {
    // Full: what was seen is forgotten, and will be seen anew.
    for (Key& place : seen) place.ch = NO_KEY;
    seen_count = 0;
    i = hashOf(key) & mask;
  }
  seen[i] = key;
  seen_count++;
  return false;
}

bool CellPainter::prepare(const CellBatch& batch, const sf::RenderWindow& window) {
  const sf::Texture* p_page = batch.getPage();
  if (p_page == nullptr || copy_unavailable || batch.getBackground().a != 255) return false;
  const sf::Vector2u window_size = window.getSize();
  if (window_size.x == 0 || window_size.y == 0) return false;
  const sf::View& window_view = window.getView();
  if (!valid || batch.getLookSerial() != look_serial || window_size != target_size || p_page->getSize() != page_size ||
      !sameView(window_view, view)) {
    // A glyph's pixels hold for one look, page, target size and view.
    forget();
    look_serial = batch.getLookSerial();
    target_size = window_size;
    page_size = p_page->getSize();
    view = window_view;
    valid = true;
  }
  return true;
}

bool CellPainter::paint(CellBatch& batch, sf::RenderWindow& window, const CellBatch::Cell* first, size_t count,
                        sf::IntRect area) {
  if (!prepare(batch, window)) return false;
  p_window = &window;
  const sf::IntRect target(0, 0, static_cast<int>(target_size.x), static_cast<int>(target_size.y));
  area = intersection(area, target);
  const bool whole = area == target;
  if (whole && frames_to_skip > 0) {
    frames_to_skip--;
    return false;
  }
  try {
    placed.reserve(count);
    pending.reserve(count);
    const size_t pixels = static_cast<size_t>(target_size.x) * static_cast<size_t>(target_size.y);
    if (frame.size() != pixels) frame.assign(pixels, 0);
    band_first.resize(static_cast<size_t>((area.height + BAND - 1) / BAND) + 1);
    band_cells.reserve(count * 3);
    if (scaled.empty()) {
      scaled.resize(256 * 256);
      for (int alpha = 0; alpha < 256; alpha++)
        for (int value = 0; value < 256; value++)
          scaled[static_cast<size_t>(alpha * 256 + value)] = static_cast<unsigned char>(scale(value, alpha));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  placed.clear();
  pending.clear();
  size_t unseen = 0;
  for (size_t i = 0; i < count; i++) {
    const CellBatch::Cell& cell = first[i];
    Placed here = {&cell, sf::IntRect(), sf::IntRect(), -1};
    if (!batch.cellPixels(window, cell, here.paper, here.box)) return false;
    here.box = intersection(here.box, target);
    if (here.box.width > 0) {
      const Key key = {cell.ch, bitsOf(cell.x), bitsOf(cell.y)};
      here.glyph = find(key);
      if (here.glyph < 0) {
        // A glyph at a place seen once is likely to come back: it is kept
        // the second time. Any first one leaves the area to the batch.
        if (seenBefore(key)) {
          pending.push_back(static_cast<int>(placed.size()));
        } else {
          unseen++;
        }
      }
    }
    placed.push_back(here);
  }
  if (whole) {
    // Frame after frame of glyphs new at their places (text scrolling by,
    // say): whole frames are left to the batch for a while, longer each
    // time, rather than looked up in vain.
    unseen_frames = unseen * 2 > count ? unseen_frames + 1 : 0;
    if (unseen_frames >= 2) frames_to_skip = std::min(4 << (unseen_frames - 2), 64);
  }
  // Placing the cells loads their glyphs, which may have grown the page.
  if (unseen > 0 || batch.getPage()->getSize() != page_size) return false;
  // Glyphs are drawn to be kept only where the frame then covers the window.
  if (!pending.empty() && area != target) return false;
  if (!makeCopy(window)) return false;
  if (!pending.empty() && !drawPending(batch, window)) {
    forget();
    return false;
  }
  return compose(batch, area) && copyToWindow(window, area);
}

bool CellPainter::drawPending(CellBatch& batch, sf::RenderWindow& window) {
  // Filed first, so that a glyph drawn twice at one place is drawn once.
  for (int index : pending) {
    Placed& here = placed[static_cast<size_t>(index)];
    const CellBatch::Cell& cell = *here.p_cell;
    const Key key = {cell.ch, bitsOf(cell.x), bitsOf(cell.y)};
    here.glyph = find(key);
    if (here.glyph < 0) here.glyph = add(key, here.box);
    if (here.glyph < 0) return false;
  }
  try {
    const size_t columns = (target_size.x + BLOCK - 1) / BLOCK;
    const size_t rows = (target_size.y + BLOCK - 1) / BLOCK;
    occupied.assign(columns * rows * MAX_PASSES, 0);
    pending_pass.assign(pending.size(), -1);
    pending_cells.reserve(pending.size());
    if (pool.empty()) pool.resize(POOL_SIZE);
    size_t largest = 0;
    for (int index : pending) {
      const sf::IntRect& box = placed[static_cast<size_t>(index)].box;
      largest = std::max(largest, static_cast<size_t>(box.width) * static_cast<size_t>(box.height));
    }
    if (readback.size() < largest) readback.resize(largest);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Each glyph goes into the first pass where its box meets no other's, so
  // that each is read back alone, as the driver draws it on nothing.
  const int columns = static_cast<int>((target_size.x + BLOCK - 1) / BLOCK);
  const int rows = static_cast<int>((target_size.y + BLOCK - 1) / BLOCK);
  int passes = 0;
  for (size_t k = 0; k < pending.size(); k++) {
    Glyph& glyph = glyphs[static_cast<size_t>(placed[static_cast<size_t>(pending[k])].glyph)];
    // The same glyph at the same place twice in a frame is read once.
    if (glyph.pass >= 0) continue;
    const sf::IntRect& box = glyph.box;
    const int left = box.left / BLOCK;
    const int right = (box.left + box.width - 1) / BLOCK;
    const int top = box.top / BLOCK;
    const int bottom = (box.top + box.height - 1) / BLOCK;
    for (int pass = 0; pass < MAX_PASSES && pending_pass[k] < 0; pass++) {
      unsigned char* p_blocks = &occupied[static_cast<size_t>(pass) * static_cast<size_t>(columns * rows)];
      bool free = true;
      for (int y = top; y <= bottom && free; y++)
        for (int x = left; x <= right && free; x++) free = p_blocks[y * columns + x] == 0;
      if (!free) continue;
      for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++) p_blocks[y * columns + x] = 1;
      pending_pass[k] = pass;
      glyph.pass = pass;
      passes = std::max(passes, pass + 1);
    }
    if (pending_pass[k] < 0) return false;
  }
  // Drawn in the window itself, which the frame then covers: in an image of
  // its own the driver turns rows over and samples a few pixels otherwise.
  for (int pass = 0; pass < passes; pass++) {
    pending_cells.clear();
    for (size_t k = 0; k < pending.size(); k++)
      if (pending_pass[k] == pass) pending_cells.push_back(placed[static_cast<size_t>(pending[k])].p_cell);
    window.clear(sf::Color::Transparent);
    batch.drawGlyphs(window, pending_cells.data(), pending_cells.size());
    if (!window.setActive(true)) return false;
    for (size_t k = 0; k < pending.size(); k++) {
      if (pending_pass[k] != pass) continue;
      Glyph& glyph = glyphs[static_cast<size_t>(placed[static_cast<size_t>(pending[k])].glyph)];
      const sf::IntRect& box = glyph.box;
      std::uint32_t* const p_pixels = readback.data();
      // Rows come from the bottom.
      glReadPixels(box.left, static_cast<GLint>(target_size.y) - box.top - box.height, box.width, box.height, GL_BGRA,
                   GL_UNSIGNED_BYTE, p_pixels);
      for (int y = 0; y < box.height / 2; y++)
        std::swap_ranges(p_pixels + y * box.width, p_pixels + (y + 1) * box.width,
                         p_pixels + (box.height - 1 - y) * box.width);
      if (!keep(glyph)) return false;
    }
  }
  return true;
}

bool CellPainter::keep(Glyph& glyph) {
  const std::uint32_t* const p_pixels = readback.data();
  const sf::IntRect& box = glyph.box;
  int ink_left = box.width;
  int ink_top = box.height;
  int ink_right = 0;
  int ink_bottom = 0;
  glyph.white = true;
  for (int y = 0; y < box.height; y++) {
    for (int x = 0; x < box.width; x++) {
      const std::uint32_t texel = p_pixels[y * box.width + x];
      if ((texel >> 24) == 0) continue;
      glyph.white = glyph.white && (texel & 0xFFFFFFu) == 0xFFFFFFu;
      ink_left = std::min(ink_left, x);
      ink_right = std::max(ink_right, x + 1);
      ink_top = std::min(ink_top, y);
      ink_bottom = std::max(ink_bottom, y + 1);
    }
  }
  if (ink_left >= ink_right) {
    glyph.ink = sf::IntRect();
    return true;
  }
  glyph.ink = sf::IntRect(box.left + ink_left, box.top + ink_top, ink_right - ink_left, ink_bottom - ink_top);
  // Only the pixels within the ink's box are kept: no other changes a pixel.
  const size_t texel_size = glyph.white ? 1 : 4;
  const size_t bytes = static_cast<size_t>(glyph.ink.width) * static_cast<size_t>(glyph.ink.height) * texel_size;
  if (bytes > pool.size() - pool_used) return false;
  glyph.offset = pool_used;
  unsigned char* p_out = &pool[pool_used];
  for (int y = ink_top; y < ink_bottom; y++) {
    const std::uint32_t* p_row = p_pixels + y * box.width + ink_left;
    if (glyph.white) {
      for (int x = 0; x < glyph.ink.width; x++) *p_out++ = static_cast<unsigned char>(p_row[x] >> 24);
    } else {
      std::memcpy(p_out, p_row, static_cast<size_t>(glyph.ink.width) * 4);
      p_out += static_cast<size_t>(glyph.ink.width) * 4;
    }
  }
  pool_used += bytes;
  return true;
}

void CellPainter::bandsOf(const Placed& here, const sf::IntRect& area, int& first, int& end) const {
  int top = here.paper.height > 0 ? here.paper.top : INT_MAX;
  int bottom = here.paper.height > 0 ? here.paper.top + here.paper.height : INT_MIN;
  if (here.glyph >= 0) {
    const sf::IntRect& ink = glyphs[static_cast<size_t>(here.glyph)].ink;
    if (ink.height > 0) {
      top = std::min(top, ink.top);
      bottom = std::max(bottom, ink.top + ink.height);
    }
  }
  top = std::max(top, area.top);
  bottom = std::min(bottom, area.top + area.height);
  first = 0;
  end = 0;
  if (top < bottom) {
    first = (top - area.top) / BAND;
    end = (bottom - 1 - area.top) / BAND + 1;
  }
}

bool CellPainter::compose(const CellBatch& batch, const sf::IntRect& area) {
  const unsigned char* const p_scaled = scaled.data();
  const int width = static_cast<int>(target_size.x);
  const sf::Color background = batch.getBackground();
  const std::uint32_t clear = pack(background.r, background.g, background.b);
  // Each cell is filed under the bands its background and ink reach, in
  // drawing order (band_first was sized by paint()).
  const int bands = (area.height + BAND - 1) / BAND;
  std::fill(band_first.begin(), band_first.begin() + bands + 1, 0);
  for (const Placed& here : placed) {
    int first, end;
    bandsOf(here, area, first, end);
    for (int band = first; band < end; band++) band_first[static_cast<size_t>(band) + 1]++;
  }
  for (int band = 1; band <= bands; band++) {
    band_first[static_cast<size_t>(band)] += band_first[static_cast<size_t>(band) - 1];
  }
  try {
    band_cells.resize(static_cast<size_t>(band_first[static_cast<size_t>(bands)]));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (size_t i = 0; i < placed.size(); i++) {
    int first, end;
    bandsOf(placed[i], area, first, end);
    for (int band = first; band < end; band++) {
      band_cells[static_cast<size_t>(band_first[static_cast<size_t>(band)]++)] = static_cast<int>(i);
    }
  }
  // Each start served as its band's cursor and now holds the next one's.
  for (int band = bands; band > 0; band--) {
    band_first[static_cast<size_t>(band)] = band_first[static_cast<size_t>(band) - 1];
  }
  band_first[0] = 0;

  for (int band = 0; band < bands; band++) {
    const int band_top = area.top + band * BAND;
    const sf::IntRect band_area(area.left, band_top, area.width, std::min(BAND, area.top + area.height - band_top));
    for (int y = band_area.top; y < band_area.top + band_area.height; y++) {
      std::uint32_t* p_row = &frame[static_cast<size_t>(y * width + area.left)];
      std::fill(p_row, p_row + area.width, clear);
    }
    for (int k = band_first[static_cast<size_t>(band)]; k < band_first[static_cast<size_t>(band) + 1]; k++) {
      const Placed& here = placed[static_cast<size_t>(band_cells[static_cast<size_t>(k)])];
      const CellBatch::Cell& cell = *here.p_cell;
      // The background rectangle: white texels tinted by its colour.
      const sf::Color paper = cell.paper.a != 0 ? cell.paper : background;
      const sf::IntRect paper_area = intersection(here.paper, band_area);
      for (int y = paper_area.top; y < paper_area.top + paper_area.height; y++) {
        std::uint32_t* p_row = &frame[static_cast<size_t>(y * width + paper_area.left)];
        if (paper.a == 255) {
          std::fill(p_row, p_row + paper_area.width, pack(paper.r, paper.g, paper.b));
        } else {
          for (int x = 0; x < paper_area.width; x++) p_row[x] = over(p_row[x], paper.r, paper.g, paper.b, paper.a);
        }
      }
      if (here.glyph < 0) continue;
      const Glyph& glyph = glyphs[static_cast<size_t>(here.glyph)];
      const sf::IntRect glyph_area = intersection(glyph.ink, band_area);
      const sf::Color ink = cell.ink;
      const unsigned char* const p_kept = &pool[glyph.offset];
      for (int y = glyph_area.top; y < glyph_area.top + glyph_area.height; y++) {
        std::uint32_t* p_row = &frame[static_cast<size_t>(y * width + glyph_area.left)];
        const size_t first =
            static_cast<size_t>((y - glyph.ink.top) * glyph.ink.width + glyph_area.left - glyph.ink.left);
        if (glyph.white && ink.a == 255) {
          // White texels in opaque ink: the texel's alpha is the blend's.
          blendRow(p_row, p_kept + first, glyph_area.width, ink, p_scaled);
          continue;
        }
        for (int x = 0; x < glyph_area.width; x++) {
          std::uint32_t texel = 0xFFFFFFu;
          if (glyph.white) {
            texel |= static_cast<std::uint32_t>(p_kept[first + static_cast<size_t>(x)]) << 24;
          } else {
            std::memcpy(&texel, p_kept + (first + static_cast<size_t>(x)) * 4, sizeof(texel));
          }
          // The glyph's vertex colour times the texel, then blended.
          const int alpha = modulate(ink.a, static_cast<int>(texel >> 24));
          if (alpha == 0) continue;
          p_row[x] = over(p_row[x], modulate(ink.r, static_cast<int>((texel >> 16) & 0xFF)),
                          modulate(ink.g, static_cast<int>((texel >> 8) & 0xFF)),
                          modulate(ink.b, static_cast<int>(texel & 0xFF)), alpha);
        }
      }
    }
  }
  return true;
}

bool CellPainter::makeCopy(sf::RenderWindow& window) {
  if (copy_texture != 0 && copy_size == target_size) return true;
  if (!window.setActive(true)) return false;
  {
    releaseCopy();
    // Framebuffer objects and their blits came with OpenGL 3.0.
    // Glyphs are read back from the window with their alpha.
    const char* p_version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    GLint alpha_bits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alpha_bits);
    if (p_version == nullptr || std::atoi(p_version) < 3 || alpha_bits < 8) {
      copy_unavailable = true;
      return false;
    }
    // Errors left by others would be taken for this one's.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
    }
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &copy_texture);
    glBindTexture(GL_TEXTURE_2D, copy_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Unsized and given in the window's order, the driver stores it as the
    // window stores its pixels, and a copy into the window is a plain copy
    // of memory (a twentieth of a drawn one on the software rasteriser).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(target_size.x), static_cast<GLsizei>(target_size.y), 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    GLint read_bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_bound);
    glGenFramebuffers(1, &copy_framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, copy_framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copy_texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_bound));
    copy_size = target_size;
    if (!complete || glGetError() != GL_NO_ERROR) {
      releaseCopy();
      copy_unavailable = true;
      return false;
    }
  }
  return true;
}

bool CellPainter::copyToWindow(sf::RenderWindow& window, const sf::IntRect& area) {
  if (area.width <= 0 || area.height <= 0) return true;
  if (!window.setActive(true)) return false;
  // The window's drawing remembers which texture and framebuffers it bound
  // last: they are put back.
  GLint bound = 0;
  GLint read_bound = 0;
  GLint draw_bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_bound);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_bound);
  glBindTexture(GL_TEXTURE_2D, copy_texture);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(target_size.x));
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, area.width, area.height, GL_BGRA, GL_UNSIGNED_BYTE,
                  &frame[static_cast<size_t>(area.top) * target_size.x + static_cast<size_t>(area.left)]);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, copy_framebuffer);
  // The copy fills the area alone anyway; a scissor box would keep the
  // driver from copying memory as it is.
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  if (scissor) glDisable(GL_SCISSOR_TEST);
  // The area's top row is the image's first; the window counts rows from
  // the bottom, so the copy turns it over.
  const GLint height = static_cast<GLint>(target_size.y);
  glBlitFramebuffer(0, 0, area.width, area.height, area.left, height - area.top, area.left + area.width,
                    height - area.top - area.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_bound));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_bound));
  return true;
}

}  // namespace zp

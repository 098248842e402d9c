#include "graphics/CellBatch.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <SFML/Graphics.hpp>

#include <zephel/core/LogManager.h>
#include <zephel/core/utf8.h>
#include "graphics/BitmapFont.h"
#include "graphics/FontCoverage.h"

namespace zp {

namespace {

// The side of the tiles that file the ink of a batch, in pixels.
constexpr int INK_TILE = 32;

// Pixel positions worked out here differ from the driver's by far less than
// this; pixel centres lie half a pixel from the whole-pixel edges used.
constexpr float SLACK = 0.01f;

// Two triangles of background colour over [left, right] x [top, bottom], in
// the corner order sf::RectangleShape draws them. They sample the middle of
// the white texels the font's page keeps in its top-left corner, so that the
// tint is the colour itself.
void paperQuad(sf::Vertex* p_out, float left, float top, float right, float bottom, sf::Color paper) {
  const sf::Vector2f white(1.0f, 1.0f);
  p_out[0] = sf::Vertex(sf::Vector2f(left, top), paper, white);
  p_out[1] = sf::Vertex(sf::Vector2f(right, top), paper, white);
  p_out[2] = sf::Vertex(sf::Vector2f(left, bottom), paper, white);
  p_out[3] = sf::Vertex(sf::Vector2f(left, bottom), paper, white);
  p_out[4] = sf::Vertex(sf::Vector2f(right, top), paper, white);
  p_out[5] = sf::Vertex(sf::Vector2f(right, bottom), paper, white);
}

}  // namespace

// Where the corners of a cell's quads land. sf::Text and sf::RectangleShape
// hand their quads to the graphics driver in their own coordinates with their
// position as a transform, and the driver combines the two with the view as
// fl(fl(a * local) + fl(fl(a * position) + c)) per axis. Adding position and
// local here instead would round differently in the last bit and shift a few
// glyph edge pixels by one shade; so the batch works the clip coordinates out
// the same way and draws them through a view that leaves them as they are.
struct CellBatch::Placement {
  bool clip;   // false when the view turns: plain target coordinates then
  float a, c;  // x scale and offset of the view
  float b, d;  // y scale and offset

  // A target pixel edge in clip coordinates (when the view is the target's
  // default, target pixels and view coordinates are one).
  float x(float pixel) const { return a * pixel + c; }
  float y(float pixel) const { return b * pixel + d; }

  sf::Vector2f place(sf::Vector2f origin, float local_x, float local_y) const {
    if (!clip) {
      return sf::Vector2f(origin.x + local_x, origin.y + local_y);
    }
    float origin_x = a * origin.x;
    origin_x += c;
    float origin_y = b * origin.y;
    origin_y += d;
    float y = b * local_y;
    y += origin_y;
    float x = a * local_x;
    x += origin_x;
    return sf::Vector2f(x, y);
  }
};

CellBatch::CellBatch()
    : p_font(nullptr),
      p_bitmap(nullptr),
      p_atlas(nullptr),
      bitmap_scale(1),
      p_coverage(nullptr),
      character_size(0),
      bold(false),
      cell_width(0.0f),
      cell_height(0.0f),
      background(sf::Color::Black),
      look_serial(0),
      cells(),
      vertices(),
      glyph_quads(),
      other_quads(),
      ink_on(false),
      ink_width(0),
      ink_height(0),
      ink_columns(0),
      ink_rows(0),
      ink_boxes(),
      ink_tiles(),
      ink_links(),
      ink_cell(0) {}

void CellBatch::setLook(const sf::Text& text, const sf::RectangleShape& rectangle) {
  p_font = text.getFont();
  p_bitmap = nullptr;
  p_atlas = nullptr;
  character_size = text.getCharacterSize();
  bold = (text.getStyle() & sf::Text::Bold) != 0;
  cell_width = rectangle.getSize().x;
  cell_height = rectangle.getSize().y;
  background = rectangle.getFillColor();
  forgetGlyphs();
}

void CellBatch::setCoverage(FontCoverage* p_font_coverage) {
  p_coverage = p_font_coverage;
  forgetGlyphs();
}

void CellBatch::forgetGlyphs() {
  look_serial++;
  // A new font or size moves every glyph on the font's pages.
  for (GlyphQuad& quad : glyph_quads) {
    quad.loaded = false;
  }
  other_quads.clear();
}

void CellBatch::setLook(const BitmapFont& font, const sf::Texture& atlas, unsigned int scale,
                        sf::Color new_background) {
  p_font = nullptr;
  p_bitmap = &font;
  p_atlas = &atlas;
  bitmap_scale = scale < 1 ? 1 : scale;
  cell_width = static_cast<float>(font.getGlyphSize().x * bitmap_scale);
  cell_height = static_cast<float>(font.getGlyphSize().y * bitmap_scale);
  background = new_background;
  forgetGlyphs();
}

bool CellBatch::add(const Cell& cell) {
  try {
    cells.push_back(cell);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

const std::vector<CellBatch::Cell>& CellBatch::getCells() const { return cells; }

void CellBatch::clear() { cells.clear(); }

sf::Color CellBatch::getBackground() const { return background; }

unsigned int CellBatch::getLookSerial() const { return look_serial; }

const sf::Texture* CellBatch::getPage() const {
  if (p_atlas != nullptr) return p_atlas;
  return p_font == nullptr ? nullptr : &p_font->getTexture(character_size);
}

sf::Vector2f CellBatch::paperOrigin(const Cell& cell) const {
  // A bitmap glyph is its cell; a TrueType glyph's ink falls a tenth of a cell
  // right of and a fifth of a cell above its background.
  if (p_bitmap != nullptr) return sf::Vector2f(cell.x, cell.y);
  return sf::Vector2f(cell.x - cell_width / 10.0f, cell.y + cell_height / 5.0f);
}

bool CellBatch::cellExtent(const Cell& cell, sf::FloatRect& extent) {
  if ((p_font == nullptr && p_atlas == nullptr) || !std::isfinite(cell.x) || !std::isfinite(cell.y)) {
    return false;
  }
  float left = paperOrigin(cell).x;
  float top = paperOrigin(cell).y;
  float right = left + paperWidth(cell);
  float bottom = top + cell_height;
  const GlyphQuad& quad = glyphQuad(cell.ch);
  if (quad.has_ink) {
    left = std::min(left, cell.x + quad.left);
    top = std::min(top, cell.y + quad.top);
    right = std::max(right, cell.x + quad.right);
    bottom = std::max(bottom, cell.y + quad.bottom);
  }
  if (!(std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom))) {
    return false;
  }
  extent = sf::FloatRect(left, top, right - left, bottom - top);
  return true;
}

void CellBatch::flush(sf::RenderTarget& target, bool target_clear) {
  draw(target, cells.data(), cells.size(), target_clear);
  cells.clear();
}

void CellBatch::draw(sf::RenderTarget& target, const Cell* first, size_t count, bool target_clear) {
  if (count == 0 || (p_font == nullptr && p_atlas == nullptr)) {
    return;
  }
  // Before the view changes: trimming needs the target's own pixel grid.
  ink_on = target_clear && startInk(target, count);
  const size_t needed = count * (ink_on ? MAX_CELL_VERTICES : 12);
  bool whole = true;
  if (vertices.size() < needed) {
    try {
      vertices.resize(needed);
    } catch (const std::bad_alloc&) {
      whole = false;
    }
  }
  const sf::View view = target.getView();
  sf::View drawing_view;
  const Placement placement = placementFor(target, drawing_view);
  if (placement.clip) {
    target.setView(drawing_view);
  }

  sf::RenderStates states;
  const Cell* const end = first + count;
  if (whole) {
    size_t vertex_count = 0;
    for (const Cell* p_cell = first; p_cell != end; p_cell++) {
      vertex_count += static_cast<size_t>(cellVertices(*p_cell, placement, &vertices[vertex_count]));
    }
    // Only now: loading a glyph can give the page a bigger texture.
    states.texture = getPage();
    target.draw(vertices.data(), vertex_count, sf::Triangles, states);
  } else {
    // Slower, same pixels.
    LogManager::getInstance().writeLog("DisplayManager::flush(): Warning! Out of memory. Drawing cell by cell.");
    for (const Cell* p_cell = first; p_cell != end; p_cell++) {
      sf::Vertex cell_vertices[MAX_CELL_VERTICES];
      const int vertex_count = cellVertices(*p_cell, placement, cell_vertices);
      states.texture = getPage();
      target.draw(cell_vertices, static_cast<size_t>(vertex_count), sf::Triangles, states);
    }
  }
  if (placement.clip) {
    target.setView(view);
  }
  ink_on = false;
}

CellBatch::Placement CellBatch::placementFor(const sf::RenderTarget& target, sf::View& drawing_view) const {
  const sf::View& view = target.getView();
  const float* p_matrix = view.getTransform().getMatrix();
  Placement placement;
  placement.clip = p_matrix[1] == 0.0f && p_matrix[4] == 0.0f;
  placement.a = p_matrix[0];
  placement.c = p_matrix[12];
  placement.b = p_matrix[5];
  placement.d = p_matrix[13];
  if (placement.clip) {
    // Centre (0, 0), size (2, -2): a view whose transform is the identity. The
    // viewport stays the target's: clip coordinates land inside it.
    drawing_view = sf::View(sf::Vector2f(0.0f, 0.0f), sf::Vector2f(2.0f, -2.0f));
    drawing_view.setViewport(view.getViewport());
  }
  return placement;
}

bool CellBatch::cellPixels(const sf::RenderTarget& target, const Cell& cell, sf::IntRect& paper, sf::IntRect& glyph) {
  const sf::Vector2u size = target.getSize();
  if (p_font == nullptr || !std::isfinite(cell.x) || !std::isfinite(cell.y) || size.x == 0 || size.y == 0) {
    return false;
  }
  sf::View unused;
  const Placement placement = placementFor(target, unused);
  if (!placement.clip || target.getView().getViewport() != sf::FloatRect(0.0f, 0.0f, 1.0f, 1.0f)) {
    return false;
  }
  // Clip coordinates to target pixels as the driver's viewport takes them,
  // rows counted from the top.
  const double half_width = static_cast<double>(size.x) / 2.0;
  const double half_height = static_cast<double>(size.y) / 2.0;
  const auto pixel_x = [&](float clip) { return (static_cast<double>(clip) + 1.0) * half_width; };
  const auto pixel_y = [&](float clip) { return (1.0 - static_cast<double>(clip)) * half_height; };
  // The pixels whose centres lie in [low, high); false when an edge lies
  // within a 128th of a pixel of a centre, where the driver's rounding of the
  // corners (to a 256th of a pixel) decides.
  const auto covered = [](double low, double high, int& first, int& end) {
    const double limit = 1e9;
    if (!(std::fabs(low) < limit && std::fabs(high) < limit)) return false;
    for (const double edge : {low, high}) {
      const double from_centre = edge - 0.5;
      if (std::fabs(from_centre - std::nearbyint(from_centre)) < 1.0 / 128.0) return false;
    }
    first = static_cast<int>(std::ceil(low - 0.5));
    end = static_cast<int>(std::ceil(high - 0.5));
    return true;
  };
  const sf::Vector2f paper_origin = paperOrigin(cell);
  const sf::Vector2f paper_left_top = placement.place(paper_origin, 0.0f, 0.0f);
  const sf::Vector2f paper_right_bottom = placement.place(paper_origin, paperWidth(cell), cell_height);
  int left, right, top, bottom;
  if (!covered(pixel_x(paper_left_top.x), pixel_x(paper_right_bottom.x), left, right) ||
      !covered(pixel_y(paper_left_top.y), pixel_y(paper_right_bottom.y), top, bottom)) {
    return false;
  }
  paper = sf::IntRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
  glyph = sf::IntRect();
  const GlyphQuad& quad = glyphQuad(cell.ch);
  if (quad.has_ink) {
    const sf::Vector2f origin(cell.x, cell.y);
    const sf::Vector2f glyph_left_top = placement.place(origin, quad.left, quad.top);
    const sf::Vector2f glyph_right_bottom = placement.place(origin, quad.right, quad.bottom);
    const double glyph_left = pixel_x(glyph_left_top.x);
    const double glyph_right = pixel_x(glyph_right_bottom.x);
    const double glyph_top = pixel_y(glyph_left_top.y);
    const double glyph_bottom = pixel_y(glyph_right_bottom.y);
    const double limit = 1e9;
    if (!(std::fabs(glyph_left) < limit && std::fabs(glyph_right) < limit && std::fabs(glyph_top) < limit &&
          std::fabs(glyph_bottom) < limit)) {
      return false;
    }
    // A pixel of margin all round: the driver's edges are ours to far less.
    const int glyph_first_x = static_cast<int>(std::floor(std::min(glyph_left, glyph_right))) - 1;
    const int glyph_end_x = static_cast<int>(std::ceil(std::max(glyph_left, glyph_right))) + 1;
    const int glyph_first_y = static_cast<int>(std::floor(std::min(glyph_top, glyph_bottom))) - 1;
    const int glyph_end_y = static_cast<int>(std::ceil(std::max(glyph_top, glyph_bottom))) + 1;
    glyph = sf::IntRect(glyph_first_x, glyph_first_y, glyph_end_x - glyph_first_x, glyph_end_y - glyph_first_y);
  }
  return true;
}

void CellBatch::drawGlyphs(sf::RenderTarget& target, const Cell* const* p_cells, size_t count) {
  if (count == 0 || p_font == nullptr) {
    return;
  }
  const sf::View view = target.getView();
  sf::View drawing_view;
  const Placement placement = placementFor(target, drawing_view);
  if (placement.clip) {
    target.setView(drawing_view);
  }
  sf::RenderStates states(sf::BlendNone);
  // Few at a time: no memory is asked for, whatever the count.
  constexpr size_t CHUNK = 64;
  sf::Vertex chunk[CHUNK * 6];
  size_t vertex_count = 0;
  for (size_t i = 0; i < count; i++) {
    const GlyphQuad& quad = glyphQuad(p_cells[i]->ch);
    if (glyphVertices(*p_cells[i], quad, placement, sf::Color::White, &chunk[vertex_count])) {
      vertex_count += 6;
    }
    if (vertex_count == CHUNK * 6 || (i + 1 == count && vertex_count > 0)) {
      // Only now: loading a glyph can give the page a bigger texture.
      states.texture = &p_font->getTexture(character_size);
      target.draw(chunk, vertex_count, sf::Triangles, states);
      vertex_count = 0;
    }
  }
  if (placement.clip) {
    target.setView(view);
  }
}

// The pixels [first, end) of a row of size pixels whose centres a shape from
// low to high covers, give or take SLACK: a pixel is covered when its centre
// lies inside, and the driver's idea of the edges differs from ours by less.
void CellBatch::pixelsCovered(float low, float high, int size, int& first, int& end) {
  const float limit = static_cast<float>(size);
  first = static_cast<int>(std::ceil(std::min(std::max(low - 0.5f - SLACK, 0.0f), limit)));
  end = static_cast<int>(std::floor(std::min(std::max(high - 0.5f + SLACK, -1.0f), limit - 1.0f))) + 1;
}

bool CellBatch::startInk(const sf::RenderTarget& target, size_t count) {
  const sf::View& view = target.getView();
  const sf::Vector2u size = target.getSize();
  const sf::Vector2f pixels(static_cast<float>(size.x), static_cast<float>(size.y));
  if (size.x == 0 || size.y == 0 || view.getRotation() != 0.0f || view.getSize() != pixels ||
      view.getCenter() != pixels / 2.0f || view.getViewport() != sf::FloatRect(0, 0, 1, 1)) {
    return false;
  }
  ink_width = static_cast<int>(size.x);
  ink_height = static_cast<int>(size.y);
  ink_columns = (ink_width + INK_TILE - 1) / INK_TILE;
  ink_rows = (ink_height + INK_TILE - 1) / INK_TILE;
  try {
    // Capacity stays from frame to frame: a warm pass allocates nothing here.
    ink_tiles.assign(static_cast<size_t>(ink_columns) * static_cast<size_t>(ink_rows), -1);
    ink_boxes.clear();
    ink_links.clear();
    ink_boxes.reserve(count);
    ink_links.reserve(count * 4);
  } catch (const std::bad_alloc&) {
    // Whole backgrounds: slower, same pixels.
    return false;
  }
  ink_cell = 0;
  return true;
}

bool CellBatch::addInk(float left, float top, float right, float bottom) {
  if (!(std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom))) {
    // Where the driver puts such a quad is not worth guessing.
    ink_on = false;
    return true;
  }
  // The pixels of the target it may cover: ink outside it is never seen.
  int l, r, t, b;
  pixelsCovered(left, right, ink_width, l, r);
  pixelsCovered(top, bottom, ink_height, t, b);
  if (l >= r || t >= b) {
    return false;
  }
  try {
    const int box = static_cast<int>(ink_boxes.size());
    ink_boxes.push_back(InkBox{l, t, r, b, -1});
    for (int row = t / INK_TILE; row <= (b - 1) / INK_TILE; row++) {
      for (int column = l / INK_TILE; column <= (r - 1) / INK_TILE; column++) {
        int& head = ink_tiles[static_cast<size_t>(row * ink_columns + column)];
        ink_links.push_back(InkLink{box, head});
        head = static_cast<int>(ink_links.size()) - 1;
      }
    }
  } catch (const std::bad_alloc&) {
    // The record is incomplete; the rest of the batch draws whole backgrounds.
    ink_on = false;
  }
  return true;
}

int CellBatch::paperVertices(const Cell& cell, const Placement& placement, float left, float top, float right,
                             float bottom, sf::Vertex* p_out) {
  // The background in target pixels, as the driver will place it to within
  // SLACK; left .. bottom are its exact edges in clip coordinates.
  const float paper_left = paperOrigin(cell).x;
  const float paper_top = paperOrigin(cell).y;
  const float paper_right = paper_left + paperWidth(cell);
  const float paper_bottom = paper_top + cell_height;
  if (!(std::isfinite(paper_left) && std::isfinite(paper_top) && std::isfinite(paper_right) &&
        std::isfinite(paper_bottom))) {
    return -1;
  }
  int l, r, t, b;
  pixelsCovered(paper_left, paper_right, ink_width, l, r);
  pixelsCovered(paper_top, paper_bottom, ink_height, t, b);
  if (l >= r || t >= b) {
    // Covering no pixel of the target, it changes nothing.
    return 0;
  }
  int pieces = 0;
  for (int row = t / INK_TILE; row <= (b - 1) / INK_TILE; row++) {
    for (int column = l / INK_TILE; column <= (r - 1) / INK_TILE; column++) {
      int link = ink_tiles[static_cast<size_t>(row * ink_columns + column)];
      for (; link != -1; link = ink_links[static_cast<size_t>(link)].next) {
        InkBox& box = ink_boxes[static_cast<size_t>(ink_links[static_cast<size_t>(link)].box)];
        if (box.seen_by == ink_cell) {
          continue;
        }
        box.seen_by = ink_cell;
        if (std::max(box.left, l) >= std::min(box.right, r) || std::max(box.top, t) >= std::min(box.bottom, b)) {
          continue;
        }
        if (pieces == 3) {
          // Ink all around: one whole background is cheaper than more pieces.
          return -1;
        }
        // Where the ink ends inside the background, the piece stops at the
        // ink's whole-pixel edge; elsewhere it keeps the background's own edge,
        // so that it covers no pixel the background would not.
        const float piece_left = box.left > l ? placement.x(static_cast<float>(box.left)) : left;
        const float piece_right = box.right < r ? placement.x(static_cast<float>(box.right)) : right;
        const float piece_top = box.top > t ? placement.y(static_cast<float>(box.top)) : top;
        const float piece_bottom = box.bottom < b ? placement.y(static_cast<float>(box.bottom)) : bottom;
        paperQuad(p_out + 6 * pieces, piece_left, piece_top, piece_right, piece_bottom, background);
        pieces++;
      }
    }
  }
  return 6 * pieces;
}

const CellBatch::GlyphQuad& CellBatch::glyphQuad(char32_t ch) {
  static GlyphQuad none = GlyphQuad();
  GlyphQuad* p_quad = &none;
  try {
    p_quad = ch < 256 ? &glyph_quads[ch] : &other_quads[ch];
  } catch (const std::bad_alloc&) {
    LogManager::getInstance().writeLog("DisplayManager::flush(): Error! Out of memory. Glyph %d not drawn.",
                                       static_cast<int>(ch));
    none = GlyphQuad();
    return none;
  }
  GlyphQuad& quad = *p_quad;
  if (quad.loaded) {
    return quad;
  }
  quad = GlyphQuad();
  if (p_bitmap != nullptr) {
    bitmapQuad(ch, quad);
    return quad;
  }
  try {
    const sf::Uint32 code = ch;
    quad.loaded = true;
    // Text lays out whitespace without a quad and skips carriage returns.
    if (code == ' ' || code == '\t' || code == '\n' || code == '\r') {
      return quad;
    }
    // The replacement itself is asked of SFML as it is: a font without
    // U+FFFD lacks the code point it is given instead, and SFML draws the
    // font's glyph 0 for it.
    if (p_coverage != nullptr && ch != p_coverage->replacement() && !p_coverage->has(ch)) {
      p_coverage->reportMissing(ch);
      quad = glyphQuad(p_coverage->replacement());
      return quad;
    }
    const sf::Glyph& glyph = p_font->getGlyph(code, character_size, bold);
    // Text puts the baseline one character size below the origin and pads the
    // glyph's quad by a pixel on all sides, on screen and on the page alike.
    // The sums are written as Text forms them, so that they round the same.
    const float padding = 1.0f;
    const float baseline = static_cast<float>(character_size);
    quad.has_ink = true;
    quad.left = 0.0f + (glyph.bounds.left - padding);
    quad.top = baseline + (glyph.bounds.top - padding);
    quad.right = 0.0f + (glyph.bounds.left + glyph.bounds.width + padding);
    quad.bottom = baseline + (glyph.bounds.top + glyph.bounds.height + padding);
    quad.u1 = static_cast<float>(glyph.textureRect.left) - padding;
    quad.v1 = static_cast<float>(glyph.textureRect.top) - padding;
    quad.u2 = static_cast<float>(glyph.textureRect.left + glyph.textureRect.width) + padding;
    quad.v2 = static_cast<float>(glyph.textureRect.top + glyph.textureRect.height) + padding;
  } catch (const std::bad_alloc&) {
    quad = GlyphQuad();
    LogManager::getInstance().writeLog("DisplayManager::flush(): Error! Out of memory. Glyph %d not drawn.",
                                       static_cast<int>(ch));
  }
  return quad;
}

void CellBatch::bitmapQuad(char32_t ch, GlyphQuad& quad) {
  quad.loaded = true;
  int glyph = p_bitmap->findGlyph(ch);
  if (glyph < 0) {
    // As in a TrueType look, these only move the pen: nothing to see.
    if (ch == U'\t' || ch == U'\n' || ch == U'\r') return;
    LogManager::getInstance().writeLog(
        "DisplayManager::drawCharacter(): Warning! Font '%s' has no glyph for U+%04X. Drawing its replacement.",
        p_bitmap->getPath().c_str(), static_cast<unsigned int>(ch));
    glyph = p_bitmap->getReplacementGlyph();
  }
  if (p_bitmap->isBlank(glyph)) return;
  // Whole pixels on the atlas and on the target, so that nothing is blurred.
  const sf::IntRect source = p_bitmap->getGlyphRect(glyph);
  quad.has_ink = true;
  quad.left = 0.0f;
  quad.top = 0.0f;
  quad.right = cell_width;
  quad.bottom = cell_height;
  quad.u1 = static_cast<float>(source.left);
  quad.v1 = static_cast<float>(source.top);
  quad.u2 = static_cast<float>(source.left + source.width);
  quad.v2 = static_cast<float>(source.top + source.height);
}

float CellBatch::paperWidth(const Cell& cell) const {
  return columnsOf(cell.ch) == 2 ? cell_width + cell_width : cell_width;
}

int CellBatch::cellVertices(const Cell& cell, const Placement& placement, sf::Vertex* p_out) {
  // The background is painted in the same call as the glyphs (see paperQuad),
  // so that the order of cells holds. It sits a tenth of a cell left of and a
  // fifth of a cell below the glyph's origin, where the font's ink falls.
  const sf::Vector2f paper_origin = paperOrigin(cell);
  const sf::Vector2f paper_left_top = placement.place(paper_origin, 0.0f, 0.0f);
  const sf::Vector2f paper_right_bottom = placement.place(paper_origin, paperWidth(cell), cell_height);
  const float left = paper_left_top.x;
  const float top = paper_left_top.y;
  const float right = paper_right_bottom.x;
  const float bottom = paper_right_bottom.y;
  // On a clear target the background matters only where earlier glyphs put
  // ink: everywhere else it would paint the background colour over itself.
  const bool own_paper = cell.paper.a != 0 && cell.paper != background;
  int count = ink_on && !own_paper ? paperVertices(cell, placement, left, top, right, bottom, p_out) : -1;
  if (count < 0) {
    paperQuad(p_out, left, top, right, bottom, own_paper ? cell.paper : background);
    count = 6;
    // A background of its own leaves the target no longer clear there: later
    // cells must cover it as they cover ink.
    if (own_paper && ink_on) {
      const float paper_left = paper_origin.x;
      const float paper_top = paper_origin.y;
      addInk(paper_left, paper_top, paper_left + paperWidth(cell), paper_top + cell_height);
    }
  }
  ink_cell++;

  const GlyphQuad& quad = glyphQuad(cell.ch);
  if (!quad.has_ink) {
    return count;
  }
  // A glyph that covers no pixel of the target is left out.
  if (ink_on && !addInk(cell.x + quad.left, cell.y + quad.top, cell.x + quad.right, cell.y + quad.bottom)) {
    return count;
  }
  glyphVertices(cell, quad, placement, cell.ink, p_out + count);
  return count + 6;
}

bool CellBatch::glyphVertices(const Cell& cell, const GlyphQuad& quad, const Placement& placement, sf::Color ink,
                              sf::Vertex* p_glyph) const {
  if (!quad.has_ink) {
    return false;
  }
  const sf::Vector2f origin(cell.x, cell.y);
  const sf::Vector2f glyph_left_top = placement.place(origin, quad.left, quad.top);
  const sf::Vector2f glyph_right_bottom = placement.place(origin, quad.right, quad.bottom);
  const float glyph_left = glyph_left_top.x;
  const float glyph_top = glyph_left_top.y;
  const float glyph_right = glyph_right_bottom.x;
  const float glyph_bottom = glyph_right_bottom.y;
  p_glyph[0] = sf::Vertex(sf::Vector2f(glyph_left, glyph_top), ink, sf::Vector2f(quad.u1, quad.v1));
  p_glyph[1] = sf::Vertex(sf::Vector2f(glyph_right, glyph_top), ink, sf::Vector2f(quad.u2, quad.v1));
  p_glyph[2] = sf::Vertex(sf::Vector2f(glyph_left, glyph_bottom), ink, sf::Vector2f(quad.u1, quad.v2));
  p_glyph[3] = sf::Vertex(sf::Vector2f(glyph_left, glyph_bottom), ink, sf::Vector2f(quad.u1, quad.v2));
  p_glyph[4] = sf::Vertex(sf::Vector2f(glyph_right, glyph_top), ink, sf::Vector2f(quad.u2, quad.v1));
  p_glyph[5] = sf::Vertex(sf::Vector2f(glyph_right, glyph_bottom), ink, sf::Vector2f(quad.u2, quad.v2));
  return true;
}

}  // namespace zp

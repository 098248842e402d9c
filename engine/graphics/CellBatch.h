// The characters of a pass, collected and drawn into a target in one call. The
// display manager owns one and fills it; tests and benchmarks draw its cells
// elsewhere. Internal to the engine: not installed.
//
//   CellBatch batch;
//   batch.setLook(text, rectangle);          // font, size, style; cell size, background
//   batch.add(CellBatch::Cell{128.0f, 96.0f, U'M', sf::Color::Red, sf::Color::Transparent});
//   batch.flush(window, window_is_clear);    // one draw call; the batch is empty after
//
// The cell canvas draws chosen cells of a batch again with draw().
#pragma once

#include <unordered_map>
#include <vector>

#include <SFML/Graphics.hpp>

namespace zp {

class BitmapFont;
class FontCoverage;

class CellBatch {
 public:
  // One character waiting to be drawn: its glyph's origin in target pixels, the
  // code point, its ink and its paper: the cell's own background, or alpha 0
  // for the look's background colour.
  struct Cell {
    float x;
    float y;
    char32_t ch;
    sf::Color ink;
    sf::Color paper = sf::Color::Transparent;
  };

  CellBatch();

  CellBatch(const CellBatch&) = delete;
  CellBatch& operator=(const CellBatch&) = delete;

  // Every cell is drawn as rectangle, placed a tenth of a cell left of and a
  // fifth of a cell below the glyph's origin, then text holding the cell's
  // character in its ink, pixel for pixel as those two drawn one after the
  // other would be: this takes the text's font, character size and boldness
  // (regular or bold: lines and slant are not drawn) and the rectangle's size
  // and fill colour. A new look forgets the glyphs placed so far. The font is
  // not copied and must outlive the cells drawn with it; a text without a font
  // makes flush draw nothing.
  void setLook(const sf::Text& text, const sf::RectangleShape& rectangle);
  /// A bitmap font's look: a cell is the font's glyph size times scale (a
  /// whole number, 1 or more), its background fills it exactly, and its glyph
  /// is the whole cell, sampled from atlas (the font's atlas as a texture,
  /// not smoothed) pixel for pixel. A code point the font lacks is drawn as
  /// its replacement glyph, logged once while the look lasts; tab, line feed
  /// and carriage return the font lacks draw the background only. The font
  /// and the atlas are not copied and must outlive the cells drawn with them.
  void setLook(const BitmapFont& font, const sf::Texture& atlas, unsigned int scale, sf::Color background);
  /// Which code points the look's font has, so that one it lacks is drawn as
  /// the font's replacement and reported; not owned, null to draw every code
  /// point as the font itself does (its glyph 0 where it has none). Forgets
  /// the glyphs placed so far.
  void setCoverage(FontCoverage* p_font_coverage);
  /// The look's background colour.
  sf::Color getBackground() const;
  /// Changes with every setLook, so that whoever keeps drawn cells knows when
  /// the same cells would come out differently.
  unsigned int getLookSerial() const;
  /// The font's page that the glyphs of the look are sampled from (the
  /// atlas of a bitmap look); null without a font.
  const sf::Texture* getPage() const;
  /// The rectangle, in the coordinates cells are given in, that drawing cell
  /// may change: its background and its glyph's quad together. False when it
  /// cannot be told (no font, or a position that is no finite number).
  bool cellExtent(const Cell& cell, sf::FloatRect& extent);

  /// Where drawing cell onto target puts pixels, for a target whose view is
  /// its own pixel grid (see startInk): its background's pixels, those whose
  /// centres it covers, and the box of pixels its glyph's quad may reach
  /// (empty when it has no glyph). Neither is clipped to the target. False
  /// when there is no font, a position is no finite number, or an edge of the
  /// background lies so near pixel centres that which side the driver puts
  /// them on cannot be told.
  bool cellPixels(const sf::RenderTarget& target, const Cell& cell, sf::IntRect& paper, sf::IntRect& glyph);
  /// Draws the glyphs of the cells alone, in white and replacing what target
  /// holds, through target's view: the texels the batch blends each glyph
  /// with, as it samples them where it draws that cell. Nothing without a font.
  void drawGlyphs(sf::RenderTarget& target, const Cell* const* cells, size_t count);

  // Appends a cell. False when there is no memory for it; the batch then
  // holds what it held.
  bool add(const Cell& cell);
  // The cells collected since the last flush, in drawing order.
  const std::vector<Cell>& getCells() const;
  // Forgets the collected cells without drawing them.
  void clear();

  // Draws the cells into target in one call and empties the batch.
  // target_clear promises that the target holds nothing but the background
  // colour since it was last cleared: backgrounds are then drawn only where
  // earlier glyphs of the batch inked the target, which leaves the same pixels
  // at a fraction of the fill. The target's view is used and left as it was.
  // Without memory for the vertices the cells are drawn one at a time, with a
  // warning in the log.
  void flush(sf::RenderTarget& target, bool target_clear = false);
  /// Draws count cells from first into target as flush draws the batch's own,
  /// and leaves the batch as it is. first may point into getCells().
  void draw(sf::RenderTarget& target, const Cell* first, size_t count, bool target_clear = false);

 private:
  // Where one character's glyph quad lies relative to its cell's glyph origin,
  // and where the font's page holds the glyph, as a one-character sf::Text of
  // the look's style and size would place it.
  struct GlyphQuad {
    bool loaded;
    bool has_ink;
    float left, top, right, bottom;
    float u1, v1, u2, v2;
  };
  const GlyphQuad& glyphQuad(char32_t ch);
  // The same for a bitmap look.
  void bitmapQuad(char32_t ch, GlyphQuad& quad);
  // The top-left corner of a cell's background.
  sf::Vector2f paperOrigin(const Cell& cell) const;
  struct Placement;
  // The width of a cell's background: two cells for a wide character.
  float paperWidth(const Cell& cell) const;
  // The placement of cells through the target's view, and the view that
  // draw() puts in its place while drawing (see Placement).
  Placement placementFor(const sf::RenderTarget& target, sf::View& drawing_view) const;
  // The glyph's quad of a cell, two triangles in ink; false when it has none.
  bool glyphVertices(const Cell& cell, const GlyphQuad& quad, const Placement& placement, sf::Color ink,
                     sf::Vertex* p_out) const;
  // The most vertices cellVertices writes for one cell: up to three pieces of
  // background and a glyph, two triangles each.
  static constexpr int MAX_CELL_VERTICES = 24;
  // The background of a cell and its glyph quad; the number of vertices
  // written (0 to MAX_CELL_VERTICES).
  int cellVertices(const Cell& cell, const Placement& placement, sf::Vertex* p_out);

  // The pixels each glyph of the batch may have inked on a clear target, filed
  // by 32 x 32 pixel tiles, so that a background is drawn only over them.
  struct InkBox {
    int left, top, right, bottom;  // pixel edges: [left, right) x [top, bottom)
    int seen_by;                   // the last cell that met it, against duplicates
  };
  struct InkLink {
    int box;
    int next;
  };
  static void pixelsCovered(float low, float high, int size, int& first, int& end);
  // Whether backgrounds may be trimmed on this target; resets the record.
  bool startInk(const sf::RenderTarget& target, size_t count);
  // Files a glyph's quad (target pixels); false when it covers no pixel of
  // the target and need not be drawn.
  bool addInk(float left, float top, float right, float bottom);
  // The pieces of a background that cover earlier ink; -1 when the whole
  // background is to be drawn.
  int paperVertices(const Cell& cell, const Placement& placement, float left, float top, float right, float bottom,
                    sf::Vertex* p_out);

  // Forgets every glyph placed, as a new look or font does.
  void forgetGlyphs();

  // The look: not owned, null until a text with a font is given.
  const sf::Font* p_font;
  // A bitmap look instead: not owned, null unless one is given.
  const BitmapFont* p_bitmap;
  const sf::Texture* p_atlas;
  unsigned int bitmap_scale;
  FontCoverage* p_coverage;
  unsigned int character_size;
  bool bold;
  float cell_width;
  float cell_height;
  sf::Color background;
  unsigned int look_serial;
  // Both kept from frame to frame, so that a pass allocates nothing once warm.
  std::vector<Cell> cells;
  std::vector<sf::Vertex> vertices;
  // Latin-1 by code point; the rest as they come.
  GlyphQuad glyph_quads[256];
  std::unordered_map<char32_t, GlyphQuad> other_quads;
  // The ink record of the flush under way; off when backgrounds are drawn whole.
  bool ink_on;
  int ink_width, ink_height;
  int ink_columns, ink_rows;
  std::vector<InkBox> ink_boxes;
  std::vector<int> ink_tiles;  // first link of each tile, -1 for none
  std::vector<InkLink> ink_links;
  int ink_cell;
};

}  // namespace zp

// The cells of an area of the window composed in memory and put into the
// window with one copy, pixel for pixel as the batch draws them, in a fraction
// of the batch's time: each cell's background replaces the pixels it covers,
// then its glyph is blended in, rounded as the graphics driver's blending
// rounds. A glyph's pixels are those the driver itself drew for that glyph at
// that very place (its sampling of the font's page depends on the place to
// the last bit), read back and kept from frame to frame. A glyph is read back
// the second time it is drawn at a place, in a frame drawn whole; an area
// showing a glyph not kept is left to the batch. The cell canvas owns one.
// Internal to the engine: not installed.
//
//   CellPainter painter;
//   // the cells that reach the area, on the look's background:
//   if (!painter.paint(batch, window, cells, count, area)) {
//     window.clear(batch.getBackground());   // clipped to the area
//     batch.draw(window, cells, count, true);
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <SFML/Graphics.hpp>

#include "graphics/CellBatch.h"

namespace zp {

class CellPainter {
 public:
  CellPainter();
  /// Lets go of the images; the window it painted into must still be open.
  ~CellPainter();

  CellPainter(const CellPainter&) = delete;
  CellPainter& operator=(const CellPainter&) = delete;

  /// Draws count cells from first into the area of window (pixels, rows from
  /// the top), as clearing the area to the batch's background and then
  /// batch.draw(window, first, count, true) would, and returns true. Returns
  /// false where it cannot: a glyph not kept at its place, a view that turns
  /// or draws into part of the window, a background that lets the window show
  /// through, an edge of a cell's background too near a pixel centre, no
  /// memory, or no copy between images in the driver. The area then holds
  /// what it held, unless it is the whole window and glyphs were drawn into
  /// it to be read back: the caller draws all of it either way. Writes
  /// nothing to the log.
  bool paint(CellBatch& batch, sf::RenderWindow& window, const CellBatch::Cell* first, size_t count, sf::IntRect area);
  /// Forgets the glyphs it keeps, and those it has seen.
  void forget();

 private:
  // A glyph at a place: the code point and the glyph's origin, as bits.
  struct Key {
    char32_t ch;
    std::uint32_t x;
    std::uint32_t y;
    bool operator==(const Key& other) const { return ch == other.ch && x == other.x && y == other.y; }
  };
  // The pixels the driver drew for a glyph at its place, white ink on
  // nothing: a box of the target's pixels, kept in the pool from offset.
  // A glyph whose texels are all white, as a font's are, keeps only the
  // alpha of each pixel, a byte; any other keeps four, red to alpha.
  struct Glyph {
    Key key;
    bool used;
    bool white;
    int pass;         // the pass it is drawn in to be read back; -1 before
    sf::IntRect box;  // the pixels read back
    sf::IntRect ink;  // those of them whose alpha is not 0
    size_t offset;    // in bytes, into the pool
  };
  // What paint() works out for a cell before it paints.
  struct Placed {
    const CellBatch::Cell* p_cell;
    sf::IntRect paper;
    sf::IntRect box;  // the glyph's pixels on the target; empty for none
    int glyph;        // index into glyphs; -1 while not kept
  };
  // Rows of the frame composed one after another, so that what is painted
  // stays in the processor's cache: the height of one.
  static constexpr int BAND = 32;

  static std::uint32_t hashOf(const Key& key);
  // Whether the images kept still hold for this batch and window; forgets
  // them when not. False when painting cannot be done at all.
  bool prepare(const CellBatch& batch, const sf::RenderWindow& window);
  // The glyph kept for the key, or -1.
  int find(const Key& key) const;
  // Files a glyph of box for the key, its pixels still to be drawn; -1 when
  // the table is full.
  int add(const Key& key, const sf::IntRect& box);
  // Whether the key was seen before; notes it if not.
  bool seenBefore(const Key& key);
  // Draws the glyphs of the placed cells listed in pending into the window,
  // which the frame covers after, and keeps their pixels. False when the
  // glyphs cannot be kept apart.
  bool drawPending(CellBatch& batch, sf::RenderWindow& window);
  // Keeps the glyph's pixels just read back into readback, rows from the top.
  // False when the pool is full.
  bool keep(Glyph& glyph);
  // The bands [first, end) of the area that a placed cell reaches.
  void bandsOf(const Placed& here, const sf::IntRect& area, int& first, int& end) const;
  // Composes the placed cells into the area of the frame; false without
  // memory for it.
  bool compose(const CellBatch& batch, const sf::IntRect& area);
  // Makes the image the frame is copied through, in the window's context.
  // False when the driver has no copy between images, or the window keeps no
  // alpha to read glyphs back with.
  bool makeCopy(sf::RenderWindow& window);
  // Puts the area of the frame into the window.
  bool copyToWindow(sf::RenderWindow& window, const sf::IntRect& area);
  void releaseCopy();

  // What the kept glyphs were drawn for.
  unsigned int look_serial;
  sf::Vector2u target_size;
  sf::Vector2u page_size;
  sf::View view;
  bool valid;
  // Open addressing, a power of two long; pool holds their pixels.
  std::vector<Glyph> glyphs;
  int glyph_count;
  std::vector<unsigned char> pool;
  size_t pool_used;
  std::vector<std::uint32_t> readback;
  // Keys seen once, filed as the glyphs are.
  std::vector<Key> seen;
  int seen_count;
  // Whole frames in a row mostly of glyphs not seen before, and whole frames
  // still to leave to the batch because of them.
  int unseen_frames;
  int frames_to_skip;
  // Kept from call to call, so that a warm paint asks for no memory.
  std::vector<Placed> placed;
  std::vector<int> pending;
  std::vector<const CellBatch::Cell*> pending_cells;
  std::vector<int> pending_pass;
  std::vector<unsigned char> occupied;
  std::vector<int> band_first;  // per band, where its cells start in band_cells; one more at the end
  std::vector<int> band_cells;  // indices into placed, in drawing order
  std::vector<std::uint32_t> frame;
  // The blending unit's product of a value and an alpha: [alpha][value].
  std::vector<unsigned char> scaled;
  // The image the frame is copied through, in the window's context.
  sf::RenderWindow* p_window;
  unsigned int copy_texture;
  unsigned int copy_framebuffer;
  sf::Vector2u copy_size;
  bool copy_unavailable;
};

}  // namespace zp

// The characters of the last frame kept in an image of the window, so that a
// frame draws only the tiles whose cells changed. The image is the window's own
// back buffer where showing a frame leaves it as it was (a copy, as on X without
// a compositor); elsewhere a texture copied from the window, put back with one
// quad before the changed tiles are drawn. Either way the tiles are drawn into
// the window itself, whose pixels a texture target would round differently:
// composed in memory and copied in (CellPainter) where the glyphs they show
// are kept, by the batch otherwise. The display manager owns one. Internal
// to the engine: not installed.
//
//   CellCanvas canvas;
//   canvas.probe(window, background);   // once, after the window opened
//   // once a frame, when the batch holds the frame's cells:
//   canvas.present(batch, window);       // draws what changed; the batch is empty after
//   window.display();
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <SFML/Graphics.hpp>

#include "graphics/CellBatch.h"

namespace zp {

class CellPainter;

/// The last frame's characters, kept so that the next frame draws only the
/// tiles whose cells changed; see above.
class CellCanvas {
 public:
  /// The side of a tile in pixels: the unit in which the image is compared
  /// and drawn again.
  static constexpr int TILE = 32;

  /// Keeps nothing yet, in a texture until probe() or setKeepWindow() says
  /// otherwise: the first present draws the whole frame.
  CellCanvas();
  ~CellCanvas();

  CellCanvas(const CellCanvas&) = delete;
  CellCanvas& operator=(const CellCanvas&) = delete;

  /// Finds out whether showing a frame leaves window's back buffer as it was,
  /// by showing three frames of shades next to background, each read back
  /// after it was shown; keeps the image in the window if so, in a texture
  /// otherwise. The window is left to be cleared. Returns what it found.
  bool probe(sf::RenderWindow& window, sf::Color background);
  /// True to keep the image in the window's back buffer, false for a texture;
  /// for tests to run both ways. The next present draws all.
  void setKeepWindow(bool keep);
  /// Whether the image is the window's back buffer.
  bool getKeepWindow() const;

  /// Brings the window up to the batch's cells as they would be drawn through
  /// its view onto it cleared to the look's background, and empties the batch;
  /// a texture that keeps the image is put back first and updated after. The
  /// window's view is left as it was. A tile of the image is drawn again
  /// only when the cells that may reach it, in their order, differ from those
  /// it was drawn with; the whole image when the window's size or view, the
  /// batch's look or the font's page changed since the last call, or after
  /// forget(). False, with nothing drawn and the batch as it was, when the
  /// image cannot be kept (no memory, no off-screen target, a view that
  /// turns); the next call then draws it whole. Writes nothing to the log.
  bool present(CellBatch& batch, sf::RenderWindow& window);

  /// Something other than present draws into the window: a back buffer that
  /// holds the image no longer does.
  void windowDrawnInto();
  /// Forgets what the image holds: the next present draws all of it.
  void forget();

  /// The tiles the last present drew: none when nothing changed, all of them
  /// (getTileCount()) when it drew the whole image. For tests and benchmarks.
  int getTilesDrawn() const;
  /// Of those, the tiles composed in memory and copied into the window (see
  /// CellPainter) rather than drawn by the batch.
  int getTilesPainted() const;
  /// The tiles of the image; 0 before the first present.
  int getTileCount() const;

 private:
  // The cells an image was drawn with and, for each tile, those that may
  // reach it, in drawing order.
  struct Frame {
    std::vector<CellBatch::Cell> cells;
    std::vector<int> tile_first;  // per tile, where its cells start in tile_cells; one more at the end
    std::vector<int> tile_cells;  // indices into cells
  };
  // The tiles a cell may reach: columns [left, right) and rows [top, bottom).
  struct Span {
    int left, top, right, bottom;
  };
  // A rectangle of tiles to draw again, in tiles.
  struct Area {
    int left, top, right, bottom;
  };

  // Whether the image may be kept for this target and frame; sets up the
  // image for it. all_new is set when none of what it holds may be kept.
  bool prepare(const CellBatch& batch, const sf::RenderWindow& window, bool& all_new);
  // Files every cell of next under the tiles it may reach; false when a
  // cell's place cannot be told or memory runs out.
  bool fileCells(CellBatch& batch);
  // Marks the tiles whose cells differ between shown and next; their number.
  int markChanges();
  // Joins marked tiles into rectangles: runs along a row, one under another
  // when their columns match.
  void joinAreas();
  // Draws the cells of next that may reach the area, clipped to it, on the
  // look's background.
  void drawArea(CellBatch& batch, sf::RenderWindow& window, const Area& area);
  // Puts the image kept in p_saved back into every pixel of the window.
  void restore(sf::RenderWindow& window);
  // Copies the areas just drawn from the window into p_saved, which held the
  // whole window before.
  void saveAreas(sf::RenderWindow& window);

  // Draws the cells that may reach the area of the window, clipped to it,
  // on the look's background: composed in memory where it can be, by the
  // batch otherwise. True when composed.
  bool drawCells(CellBatch& batch, sf::RenderWindow& window, const CellBatch::Cell* cells, size_t count,
                 const sf::IntRect& area);

  // The window's back buffer keeps the image; otherwise p_saved does.
  bool keep_window;
  std::unique_ptr<sf::Texture> p_saved;
  // What the image was drawn for.
  bool holds;
  sf::Vector2u size;
  sf::View view;
  unsigned int look_serial;
  sf::Vector2u page_size;
  int columns, rows;
  // The frame the image holds, and the one being drawn.
  Frame shown, next;
  // Kept from frame to frame, so that a warm frame allocates nothing.
  std::vector<Span> spans;
  std::vector<char> changed;
  std::vector<Area> areas;
  std::vector<int> cell_stamp;
  std::vector<int> area_indices;
  std::vector<CellBatch::Cell> area_cells;
  int tiles_drawn;
  int tiles_painted;
  // Made on first use; null when there was no memory for it.
  std::unique_ptr<CellPainter> p_painter;
};

}  // namespace zp

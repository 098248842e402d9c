#include "graphics/CellCanvas.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include <SFML/Graphics.hpp>
#include <SFML/OpenGL.hpp>

#include "graphics/CellPainter.h"

namespace zp {

namespace {

// Past this share of tiles changed, one pass over the whole image costs less
// than a pass per area: every area is a clear and a draw call of its own, and
// a cell on the edge of two areas is set up twice.
constexpr int WHOLE_PERCENT = 40;

// Pixels added on every side of a cell's extent: the driver's idea of where an
// edge lies differs from ours by far less.
constexpr float MARGIN = 2.0f;

bool sameCell(const CellBatch::Cell& a, const CellBatch::Cell& b) {
  return a.x == b.x && a.y == b.y && a.ch == b.ch && a.ink == b.ink && a.paper == b.paper;
}

bool sameCells(const std::vector<CellBatch::Cell>& a, const std::vector<CellBatch::Cell>& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); i++) {
    if (!sameCell(a[i], b[i])) {
      return false;
    }
  }
  return true;
}

bool sameView(const sf::View& a, const sf::View& b) {
  return a.getCenter() == b.getCenter() && a.getSize() == b.getSize() && a.getRotation() == b.getRotation() &&
         a.getViewport() == b.getViewport();
}

// The pixels [first, end) of a row of size pixels that low to high may reach.
void pixelRange(float low, float high, int size, int& first, int& end) {
  const float limit = static_cast<float>(size);
  // Clamped while still a float: a far-off cell must not overflow an int.
  first = static_cast<int>(std::floor(std::min(std::max(low - MARGIN, 0.0f), limit)));
  end = static_cast<int>(std::ceil(std::min(std::max(high + MARGIN, 0.0f), limit)));
}

}  // namespace

CellCanvas::CellCanvas()
    : keep_window(false),
      p_saved(),
      holds(false),
      size(0, 0),
      view(),
      look_serial(0),
      page_size(0, 0),
      columns(0),
      rows(0),
      shown(),
      next(),
      spans(),
      changed(),
      areas(),
      cell_stamp(),
      area_indices(),
      area_cells(),
      tiles_drawn(0),
      tiles_painted(0),
      p_painter() {}

CellCanvas::~CellCanvas() = default;

int CellCanvas::getTilesPainted() const { return tiles_painted; }

bool CellCanvas::drawCells(CellBatch& batch, sf::RenderWindow& window, const CellBatch::Cell* cells, size_t count,
                           const sf::IntRect& area) {
  if (!p_painter) {
    try {
      p_painter.reset(new CellPainter());
    } catch (const std::bad_alloc&) {
      // Drawn by the batch: slower, same pixels.
    }
  }
  if (p_painter && p_painter->paint(batch, window, cells, count, area)) {
    return true;
  }
  window.clear(batch.getBackground());
  batch.draw(window, cells, count, true);
  return false;
}

bool CellCanvas::probe(sf::RenderWindow& window, sf::Color background) {
  // Shades a step of blue away from the background: nobody sees them flash.
  bool kept = true;
  for (sf::Uint8 step = 1; step <= 3; step++) {
    const sf::Color shade(background.r, background.g, static_cast<sf::Uint8>(background.b ^ step));
    window.clear(shade);
    window.display();
    if (!window.setActive(true)) {
      kept = false;
      break;
    }
    // A corner and the middle of the back buffer, rows counted from the bottom.
    const sf::Vector2u window_size = window.getSize();
    const GLint points[2][2] = {{0, 0}, {static_cast<GLint>(window_size.x / 2), static_cast<GLint>(window_size.y / 2)}};
    for (const auto& point : points) {
      GLubyte pixel[4] = {0, 0, 0, 0};
      glReadPixels(point[0], point[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
      kept = kept && pixel[0] == shade.r && pixel[1] == shade.g && pixel[2] == shade.b;
    }
  }
  setKeepWindow(kept);
  return kept;
}

void CellCanvas::setKeepWindow(bool keep) {
  keep_window = keep;
  p_saved.reset();
  size = sf::Vector2u(0, 0);
  columns = 0;
  rows = 0;
  forget();
}

bool CellCanvas::getKeepWindow() const { return keep_window; }

void CellCanvas::windowDrawnInto() {
  if (keep_window) {
    forget();
  }
}

void CellCanvas::forget() { holds = false; }

int CellCanvas::getTilesDrawn() const { return tiles_drawn; }

int CellCanvas::getTileCount() const { return columns * rows; }

bool CellCanvas::present(CellBatch& batch, sf::RenderWindow& window) {
  tiles_drawn = 0;
  tiles_painted = 0;
  bool all_new = false;
  if (!prepare(batch, window, all_new)) {
    forget();
    return false;
  }
  try {
    next.cells.assign(batch.getCells().begin(), batch.getCells().end());
  } catch (const std::bad_alloc&) {
    forget();
    return false;
  }
  // A still frame: the image is right as it is.
  if (!all_new && batch.getPage()->getSize() == page_size && sameCells(next.cells, shown.cells)) {
    if (!keep_window) {
      restore(window);
    }
    batch.clear();
    return true;
  }
  if (!fileCells(batch)) {
    forget();
    return false;
  }
  // Placing the cells loads their glyphs, which may have grown the page: a
  // glyph on a page of another size is sampled with another rounding.
  all_new = all_new || batch.getPage()->getSize() != page_size;
  const int tiles = columns * rows;
  const int count = all_new ? tiles : markChanges();
  bool whole = count * 100 > tiles * WHOLE_PERCENT;
  try {
    // As many as there could be, whether needed now or not: drawing areas
    // then asks for no memory, in this frame or a later one of as many cells.
    areas.reserve(static_cast<size_t>(tiles));
    area_indices.reserve(next.cells.size());
    area_cells.reserve(next.cells.size());
  } catch (const std::bad_alloc&) {
    whole = true;
  }
  if (whole) {
    if (drawCells(batch, window, next.cells.data(), next.cells.size(),
                  sf::IntRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y)))) {
      tiles_painted = tiles;
    }
    tiles_drawn = tiles;
  } else {
    if (!keep_window) {
      restore(window);
    }
    if (count > 0) {
      joinAreas();
      window.setActive(true);
      glEnable(GL_SCISSOR_TEST);
      for (const Area& area : areas) {
        drawArea(batch, window, area);
      }
      // The context draws everything else too, which must not stay clipped.
      window.setActive(true);
      glDisable(GL_SCISSOR_TEST);
    }
    tiles_drawn = count;
  }
  if (!keep_window) {
    if (whole) {
      p_saved->update(window);
    } else if (tiles_drawn > 0) {
      saveAreas(window);
    }
  }
  std::swap(shown, next);
  page_size = batch.getPage()->getSize();
  holds = true;
  batch.clear();
  return true;
}

void CellCanvas::restore(sf::RenderWindow& window) {
  // Every pixel of the window replaced by the saved one, alpha included. The
  // window's default view keeps the size the window was opened with.
  const sf::View window_view = window.getView();
  window.setView(sf::View(sf::FloatRect(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y))));
  window.draw(sf::Sprite(*p_saved), sf::RenderStates(sf::BlendNone));
  window.setView(window_view);
}

void CellCanvas::saveAreas(sf::RenderWindow& window) {
  if (areas.empty()) {
    return;
  }
  // The texture holds the window as a whole copy left it, rows from the
  // bottom, so an area goes to the same place it comes from. The binding is
  // put back: the window's drawing remembers which texture it bound last.
  window.setActive(true);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, p_saved->getNativeHandle());
  for (const Area& area : areas) {
    const int left = area.left * TILE;
    const int right = std::min(area.right * TILE, static_cast<int>(size.x));
    const int bottom = std::min(area.bottom * TILE, static_cast<int>(size.y));
    const GLint from_bottom = static_cast<GLint>(size.y) - bottom;
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, left, from_bottom, left, from_bottom, right - left, bottom - area.top * TILE);
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

bool CellCanvas::prepare(const CellBatch& batch, const sf::RenderWindow& window, bool& all_new) {
  const sf::Vector2u window_size = window.getSize();
  const sf::View& window_view = window.getView();
  const float* p_matrix = window_view.getTransform().getMatrix();
  // Tiles of a turned view are not rectangles of cells.
  if (window_size.x == 0 || window_size.y == 0 || p_matrix[1] != 0.0f || p_matrix[4] != 0.0f ||
      batch.getPage() == nullptr) {
    return false;
  }
  all_new = !holds || window_size != size || batch.getLookSerial() != look_serial || !sameView(window_view, view);
  if (window_size != size || (!keep_window && !p_saved)) {
    p_saved.reset();
    size = sf::Vector2u(0, 0);
    columns = 0;
    rows = 0;
    if (!keep_window) {
      try {
        p_saved.reset(new sf::Texture());
      } catch (const std::bad_alloc&) {
        return false;
      }
      if (!p_saved->create(window_size.x, window_size.y)) {
        p_saved.reset();
        return false;
      }
    }
    size = window_size;
    columns = (static_cast<int>(size.x) + TILE - 1) / TILE;
    rows = (static_cast<int>(size.y) + TILE - 1) / TILE;
    all_new = true;
  }
  if (all_new) {
    view = window_view;
    look_serial = batch.getLookSerial();
  }
  return true;
}

bool CellCanvas::fileCells(CellBatch& batch) {
  const size_t count = next.cells.size();
  const int tiles = columns * rows;
  try {
    spans.resize(count);
    cell_stamp.assign(count, -1);
    next.tile_first.assign(static_cast<size_t>(tiles) + 1, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The view's transform, then the viewport, as the driver takes a position
  // to a pixel.
  const float* p_matrix = view.getTransform().getMatrix();
  const float a = p_matrix[0];
  const float c = p_matrix[12];
  const float b = p_matrix[5];
  const float d = p_matrix[13];
  const sf::FloatRect& viewport = view.getViewport();
  const float width = static_cast<float>(size.x);
  const float height = static_cast<float>(size.y);
  const float port_left = viewport.left * width;
  const float port_top = viewport.top * height;
  const float port_width = viewport.width * width;
  const float port_height = viewport.height * height;

  size_t entries = 0;
  for (size_t i = 0; i < count; i++) {
    sf::FloatRect extent;
    if (!batch.cellExtent(next.cells[i], extent)) {
      return false;
    }
    const float x1 = port_left + (a * extent.left + c + 1.0f) * 0.5f * port_width;
    const float x2 = port_left + (a * (extent.left + extent.width) + c + 1.0f) * 0.5f * port_width;
    const float y1 = port_top + (1.0f - (b * extent.top + d)) * 0.5f * port_height;
    const float y2 = port_top + (1.0f - (b * (extent.top + extent.height) + d)) * 0.5f * port_height;
    if (!(std::isfinite(x1) && std::isfinite(x2) && std::isfinite(y1) && std::isfinite(y2))) {
      return false;
    }
    int left, right, top, bottom;
    pixelRange(std::min(x1, x2), std::max(x1, x2), static_cast<int>(size.x), left, right);
    pixelRange(std::min(y1, y2), std::max(y1, y2), static_cast<int>(size.y), top, bottom);
    Span& span = spans[i];
    if (left >= right || top >= bottom) {
      // Off the target: it reaches no tile.
      span = Span{0, 0, 0, 0};
      continue;
    }
    span = Span{left / TILE, top / TILE, (right - 1) / TILE + 1, (bottom - 1) / TILE + 1};
    for (int row = span.top; row < span.bottom; row++) {
      for (int column = span.left; column < span.right; column++) {
        next.tile_first[static_cast<size_t>(row * columns + column) + 1]++;
      }
    }
    entries += static_cast<size_t>((span.right - span.left) * (span.bottom - span.top));
  }
  try {
    next.tile_cells.resize(entries);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Counts to starts; each start then serves as the tile's cursor, which
  // leaves it at the next tile's start, so all move up one place at the end.
  for (int tile = 1; tile <= tiles; tile++) {
    next.tile_first[static_cast<size_t>(tile)] += next.tile_first[static_cast<size_t>(tile) - 1];
  }
  for (size_t i = 0; i < count; i++) {
    const Span& span = spans[i];
    for (int row = span.top; row < span.bottom; row++) {
      for (int column = span.left; column < span.right; column++) {
        int& at = next.tile_first[static_cast<size_t>(row * columns + column)];
        next.tile_cells[static_cast<size_t>(at)] = static_cast<int>(i);
        at++;
      }
    }
  }
  for (int tile = tiles; tile > 0; tile--) {
    next.tile_first[static_cast<size_t>(tile)] = next.tile_first[static_cast<size_t>(tile) - 1];
  }
  next.tile_first[0] = 0;
  return true;
}

int CellCanvas::markChanges() {
  const int tiles = columns * rows;
  changed.assign(static_cast<size_t>(tiles), 0);
  int count = 0;
  for (size_t tile = 0; tile < static_cast<size_t>(tiles); tile++) {
    const int old_first = shown.tile_first[tile];
    const int old_end = shown.tile_first[tile + 1];
    const int new_first = next.tile_first[tile];
    const int new_end = next.tile_first[tile + 1];
    bool same = old_end - old_first == new_end - new_first;
    for (int k = 0; same && k < new_end - new_first; k++) {
      same = sameCell(shown.cells[static_cast<size_t>(shown.tile_cells[static_cast<size_t>(old_first + k)])],
                      next.cells[static_cast<size_t>(next.tile_cells[static_cast<size_t>(new_first + k)])]);
    }
    if (!same) {
      changed[tile] = 1;
      count++;
    }
  }
  return count;
}

void CellCanvas::joinAreas() {
  areas.clear();
  for (int row = 0; row < rows; row++) {
    int column = 0;
    while (column < columns) {
      if (!changed[static_cast<size_t>(row * columns + column)]) {
        column++;
        continue;
      }
      const int first = column;
      while (column < columns && changed[static_cast<size_t>(row * columns + column)]) {
        column++;
      }
      bool joined = false;
      for (Area& area : areas) {
        if (area.bottom == row && area.left == first && area.right == column) {
          area.bottom = row + 1;
          joined = true;
          break;
        }
      }
      if (!joined) {
        areas.push_back(Area{first, row, column, row + 1});
      }
    }
  }
}

void CellCanvas::drawArea(CellBatch& batch, sf::RenderWindow& window, const Area& area) {
  // The cells that may reach the area, each once, in drawing order.
  const int stamp = static_cast<int>(&area - areas.data());
  area_indices.clear();
  for (int row = area.top; row < area.bottom; row++) {
    for (int column = area.left; column < area.right; column++) {
      const size_t tile = static_cast<size_t>(row * columns + column);
      for (int k = next.tile_first[tile]; k < next.tile_first[tile + 1]; k++) {
        const int cell = next.tile_cells[static_cast<size_t>(k)];
        if (cell_stamp[static_cast<size_t>(cell)] != stamp) {
          cell_stamp[static_cast<size_t>(cell)] = stamp;
          area_indices.push_back(cell);
        }
      }
    }
  }
  std::sort(area_indices.begin(), area_indices.end());
  area_cells.clear();
  for (int cell : area_indices) {
    area_cells.push_back(next.cells[static_cast<size_t>(cell)]);
  }
  const int left = area.left * TILE;
  const int top = area.top * TILE;
  const int right = std::min(area.right * TILE, static_cast<int>(size.x));
  const int bottom = std::min(area.bottom * TILE, static_cast<int>(size.y));
  window.setActive(true);
  // Scissor boxes count rows from the bottom.
  glScissor(left, static_cast<GLint>(size.y) - bottom, right - left, bottom - top);
  // The clear keeps to the scissor box too; the area is then as clear as a
  // new frame, and the batch may leave out backgrounds that paint nothing.
  if (drawCells(batch, window, area_cells.data(), area_cells.size(),
                sf::IntRect(left, top, right - left, bottom - top))) {
    tiles_painted += (area.right - area.left) * (area.bottom - area.top);
  }
}

}  // namespace zp

#include <zephel/graphics/DisplayManager.h>

#include <algorithm>
#include <cmath>
#include <locale>
#include <new>

#include <SFML/Graphics.hpp>

#include <zephel/core/Config.h>
#include <zephel/core/LogManager.h>
#include <zephel/world/WorldManager.h>
#include <zephel/platform/platform.h>

namespace zp {

namespace {

// Glyphs larger than this would ask the font rasteriser for textures the
// graphics driver cannot hold.
constexpr float MAX_CHARACTER_SIZE = 1024.0f;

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
struct DisplayManager::Placement {
  bool clip;  // false when the view turns: plain target coordinates then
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

DisplayManager& DisplayManager::getInstance() {
  static DisplayManager instance;
  return instance;
}

// The default geometry until start-up copies the configuration's, so that the
// cell conversions never divide by zero.
DisplayManager::DisplayManager()
    : font(),
      p_window(),
      window_horizontal_pixels(1024),
      window_vertical_pixels(768),
      window_horizontal_chars(80),
      window_vertical_chars(24),
      p_cell_rectangle(),
      background(sf::Color::Black),
      p_cell_text(),
      batch(),
      batch_vertices(),
      glyph_quads(),
      window_clear(false),
      ink_on(false),
      ink_width(0),
      ink_height(0),
      ink_columns(0),
      ink_rows(0),
      ink_boxes(),
      ink_tiles(),
      ink_links(),
      ink_cell(0) {
  setType("DisplayManager");
}

DisplayManager::~DisplayManager() = default;

int DisplayManager::startUp() {
  LogManager& log_manager = LogManager::getInstance();
  if (isStarted()) {
    log_manager.writeLog("DisplayManager::startUp(): Already started.");
    return 0;
  }

  const Config& config = Config::getInstance();
  // A side of zero or less cannot be divided into cells nor asked of the window
  // system, so the previous geometry stays. Only a window to open makes that
  // a reason to refuse; without one the cells are merely kept divisible.
  const bool geometry_valid = config.getWindowHorizontalPixels() > 0 && config.getWindowVerticalPixels() > 0 &&
                              config.getWindowHorizontalChars() > 0 && config.getWindowVerticalChars() > 0;
  if (!geometry_valid && !config.getHeadless()) {
    log_manager.writeLog(
        "DisplayManager::startUp(): Error! Window of %d x %d pixels and %d x %d characters not "
        "valid.",
        config.getWindowHorizontalPixels(), config.getWindowVerticalPixels(),
        config.getWindowHorizontalChars(), config.getWindowVerticalChars());
    return -1;
  }
  if (!geometry_valid) {
    log_manager.writeLog(
        "DisplayManager::startUp(): Warning! Window of %d x %d pixels and %d x %d characters not valid. "
        "Keeping %d x %d pixels and %d x %d characters.",
        config.getWindowHorizontalPixels(), config.getWindowVerticalPixels(),
        config.getWindowHorizontalChars(), config.getWindowVerticalChars(), window_horizontal_pixels,
        window_vertical_pixels, window_horizontal_chars, window_vertical_chars);
  } else {
    window_horizontal_pixels = config.getWindowHorizontalPixels();
    window_vertical_pixels = config.getWindowVerticalPixels();
    window_horizontal_chars = config.getWindowHorizontalChars();
    window_vertical_chars = config.getWindowVerticalChars();
  }

  if (config.getHeadless()) {
    log_manager.writeLog(1, "DisplayManager::startUp(): not doing graphics since in headless mode.");
  } else {
    // Without an X display the windowing library aborts the process as soon as
    // a window or the desktop mode is asked for.
    if (!platform::displayAvailable()) {
      log_manager.writeLog("DisplayManager::startUp(): Unable to allocate window!");
      return -1;
    }
    platform::keepFreedMemory();
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    log_manager.writeLog(5, "DisplayManager::startUp(): window resolution (%d, %d) pixels.",
                         static_cast<int>(desktop.width), static_cast<int>(desktop.height));

    try {
      p_window.reset(new sf::RenderWindow(
          sf::VideoMode(static_cast<unsigned int>(window_horizontal_pixels),
                        static_cast<unsigned int>(window_vertical_pixels), 32),
          sf::String(config.getWindowTitle(), std::locale()),
          static_cast<sf::Uint32>(config.getWindowStyle()), sf::ContextSettings()));
    } catch (const std::bad_alloc&) {
      p_window.reset();
    }
    if (!p_window || !p_window->isOpen()) {
      p_window.reset();
      log_manager.writeLog("DisplayManager::startUp(): Unable to allocate window!");
      return -1;
    }
    p_window->setMouseCursorVisible(config.getShowMouse());
    p_window->setVerticalSyncEnabled(true);

    if (!font.loadFromFile(config.getFontFile())) {
      log_manager.writeLog("DisplayManager::startUp(): Unable to load font from file '%s'.",
                           config.getFontFile().c_str());
      return -1;
    }

    try {
      p_cell_rectangle.reset(new sf::RectangleShape(sf::Vector2f(cellWidth(), cellHeight())));
    } catch (const std::bad_alloc&) {
      log_manager.writeLog("DisplayManager::startUp(): Unable to allocate rectangle.");
      return -1;
    }
    try {
      p_cell_text.reset(new sf::Text());
    } catch (const std::bad_alloc&) {
      log_manager.writeLog("DisplayManager::startUp(): Unable to allocate text.");
      return -1;
    }

    p_cell_text->setFont(font);
    p_cell_text->setStyle(sf::Text::Bold);
    const float smaller = cellWidth() < cellHeight() ? cellWidth() : cellHeight();
    const float wanted = config.getFontScale() * smaller;
    float character_size = wanted;
    if (!(wanted >= 1.0f) || wanted > MAX_CHARACTER_SIZE) {
      character_size = wanted > MAX_CHARACTER_SIZE ? MAX_CHARACTER_SIZE : 1.0f;
      log_manager.writeLog(
          "DisplayManager::startUp(): Warning! Character size %.2f out of range [1-%d]. Using %d.",
          wanted, static_cast<int>(MAX_CHARACTER_SIZE), static_cast<int>(character_size));
    }
    p_cell_text->setCharacterSize(static_cast<unsigned int>(character_size));

    background = colorToSFML(static_cast<Color>(config.getWindowBackgroundColor()));
    p_cell_rectangle->setFillColor(background);

    // A new font or size moves every glyph on the font's pages.
    for (GlyphQuad& quad : glyph_quads) {
      quad.loaded = false;
    }

    // The first drawing has a software rasteriser compile its shaders, which
    // takes longer than a frame; have it happen here, not in the game loop.
    batch.clear();
    try {
      batch.push_back(Cell{0.0f, 0.0f, 'x', sf::Color::White});
    } catch (const std::bad_alloc&) {
      // Without it the first frame is only slower.
    }
    flush(*p_window);
    p_window->clear(background);
    window_clear = true;
  }

  Manager::startUp();
  log_manager.writeLog(5, "DisplayManager::startUp(): successfully started.");
  return 0;
}

void DisplayManager::shutDown() {
  if (p_window) {
    p_window->close();
  }
  p_window.reset();
  p_cell_text.reset();
  p_cell_rectangle.reset();
  batch.clear();
  window_clear = false;
  Manager::shutDown();
  LogManager::getInstance().writeLog(5, "DisplayManager::shutDown(): successfully stopped.");
}

int DisplayManager::drawCharacter(Vector world_pos, char ch, unsigned char r, unsigned char g,
                                  unsigned char b) {
  if (!isStarted()) {
    LogManager::getInstance().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  if (Config::getInstance().getHeadless() || !p_window) {
    return -1;
  }
  const Vector pixel = spacesToPixels(worldToView(world_pos));
  const Cell cell = {pixel.getX(), pixel.getY(), ch, sf::Color(r, g, b, 255)};
  try {
    batch.push_back(cell);
  } catch (const std::bad_alloc&) {
    // Drawing what has been collected makes room and keeps the order.
    flush();
    try {
      batch.push_back(cell);
    } catch (const std::bad_alloc&) {
      LogManager::getInstance().writeLog(
          "DisplayManager::drawCharacter(): Error! Out of memory. Character not drawn.");
      return -1;
    }
  }
  return 0;
}

int DisplayManager::drawCharacter(Vector world_pos, char ch, Color color) {
  if (Config::getInstance().getHeadless()) {
    return -1;
  }
  // CUSTOM and unsupported colours leave these as they are: white ink.
  unsigned char r = 255;
  unsigned char g = 255;
  unsigned char b = 255;
  colorToRGB(color, r, g, b);
  return drawCharacter(world_pos, ch, r, g, b);
}

int DisplayManager::drawText(Vector world_pos, std::string text, Alignment alignment,
                             Color color) {
  if (!isStarted()) {
    LogManager::getInstance().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  if (Config::getInstance().getHeadless()) {
    return -1;
  }
  const int length = static_cast<int>(text.size());
  Vector start = world_pos;
  switch (alignment) {
    case ALIGN_CENTER:
      // Integer halving: a five-character string starts two cells to the left.
      start.setX(world_pos.getX() - static_cast<float>(length / 2));
      break;
    case ALIGN_RIGHT:
      start.setX(world_pos.getX() - static_cast<float>(length));
      break;
    default:
      break;
  }
  for (int i = 0; i < length; i++) {
    unsigned char r = 255;
    unsigned char g = 255;
    unsigned char b = 255;
    colorToRGB(color, r, g, b);
    drawCharacter(Vector(start.getX() + static_cast<float>(i), start.getY()), text[i], r, g, b);
  }
  return 0;
}

int DisplayManager::presentFrame() {
  if (!isStarted()) {
    LogManager::getInstance().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  if (Config::getInstance().getHeadless() || !p_window) {
    return -1;
  }
  flush(*p_window, window_clear);
  p_window->display();
  p_window->clear(background);
  window_clear = true;
  return 0;
}

int DisplayManager::flush() {
  if (!p_window) {
    return -1;
  }
  // Until now only the batch has drawn on the cleared window; whatever the
  // caller draws next leaves it no longer clear.
  const bool clear = window_clear;
  window_clear = false;
  return flush(*p_window, clear);
}

int DisplayManager::flush(sf::RenderTarget& target, bool target_clear) {
  // Cells are only collected while there is a window, a font and a text.
  if (batch.empty() || !p_cell_text) {
    batch.clear();
    return 0;
  }
  // Before the view changes: trimming needs the target's own pixel grid.
  ink_on = target_clear && startInk(target);
  const size_t needed = batch.size() * (ink_on ? MAX_CELL_VERTICES : 12);
  bool whole = true;
  if (batch_vertices.size() < needed) {
    try {
      batch_vertices.resize(needed);
    } catch (const std::bad_alloc&) {
      whole = false;
    }
  }
  const sf::View view = target.getView();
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
    sf::View identity(sf::Vector2f(0.0f, 0.0f), sf::Vector2f(2.0f, -2.0f));
    identity.setViewport(view.getViewport());
    target.setView(identity);
  }

  sf::RenderStates states;
  if (whole) {
    size_t count = 0;
    for (const Cell& cell : batch) {
      count += static_cast<size_t>(cellVertices(cell, placement, &batch_vertices[count]));
    }
    // Only now: loading a glyph can give the page a bigger texture.
    states.texture = &font.getTexture(p_cell_text->getCharacterSize());
    target.draw(batch_vertices.data(), count, sf::Triangles, states);
  } else {
    // Slower, same pixels.
    LogManager::getInstance().writeLog(
        "DisplayManager::flush(): Warning! Out of memory. Drawing cell by cell.");
    for (const Cell& cell : batch) {
      sf::Vertex vertices[MAX_CELL_VERTICES];
      const int count = cellVertices(cell, placement, vertices);
      states.texture = &font.getTexture(p_cell_text->getCharacterSize());
      target.draw(vertices, static_cast<size_t>(count), sf::Triangles, states);
    }
  }
  if (placement.clip) {
    target.setView(view);
  }
  ink_on = false;
  batch.clear();
  return 0;
}

// The pixels [first, end) of a row of size pixels whose centres a shape from
// low to high covers, give or take SLACK: a pixel is covered when its centre
// lies inside, and the driver's idea of the edges differs from ours by less.
void DisplayManager::pixelsCovered(float low, float high, int size, int& first, int& end) {
  const float limit = static_cast<float>(size);
  first = static_cast<int>(std::ceil(std::min(std::max(low - 0.5f - SLACK, 0.0f), limit)));
  end = static_cast<int>(std::floor(std::min(std::max(high - 0.5f + SLACK, -1.0f), limit - 1.0f))) + 1;
}

bool DisplayManager::startInk(const sf::RenderTarget& target) {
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
    ink_boxes.reserve(batch.size());
    ink_links.reserve(batch.size() * 4);
  } catch (const std::bad_alloc&) {
    // Whole backgrounds: slower, same pixels.
    return false;
  }
  ink_cell = 0;
  return true;
}

bool DisplayManager::addInk(float left, float top, float right, float bottom) {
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

int DisplayManager::paperVertices(const Cell& cell, const Placement& placement, float left,
                                  float top, float right, float bottom, sf::Vertex* p_out) {
  // The background in target pixels, as the driver will place it to within
  // SLACK; left .. bottom are its exact edges in clip coordinates.
  const float paper_left = cell.x - cellWidth() / 10.0f;
  const float paper_top = cell.y + cellHeight() / 5.0f;
  const float paper_right = paper_left + cellWidth();
  const float paper_bottom = paper_top + cellHeight();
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

const std::vector<DisplayManager::Cell>& DisplayManager::getBatch() const { return batch; }

void DisplayManager::clearBatch() { batch.clear(); }

const DisplayManager::GlyphQuad& DisplayManager::glyphQuad(char ch) {
  GlyphQuad& quad = glyph_quads[static_cast<unsigned char>(ch)];
  if (quad.loaded) {
    return quad;
  }
  quad = GlyphQuad();
  try {
    // What a one-character sf::Text sees: the character in the default locale.
    const sf::Uint32 code = sf::String(ch, std::locale())[0];
    quad.loaded = true;
    // Text lays out whitespace without a quad and skips carriage returns.
    if (code == ' ' || code == '\t' || code == '\n' || code == '\r') {
      return quad;
    }
    const unsigned int size = p_cell_text->getCharacterSize();
    const sf::Glyph& glyph =
        font.getGlyph(code, size, (p_cell_text->getStyle() & sf::Text::Bold) != 0);
    // Text puts the baseline one character size below the origin and pads the
    // glyph's quad by a pixel on all sides, on screen and on the page alike.
    // The sums are written as Text forms them, so that they round the same.
    const float padding = 1.0f;
    const float baseline = static_cast<float>(size);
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
    LogManager::getInstance().writeLog(
        "DisplayManager::flush(): Error! Out of memory. Glyph %d not drawn.",
        static_cast<int>(static_cast<unsigned char>(ch)));
  }
  return quad;
}

int DisplayManager::cellVertices(const Cell& cell, const Placement& placement,
                                 sf::Vertex* p_out) {
  // The background is painted in the same call as the glyphs (see paperQuad),
  // so that the order of cells holds. It sits a tenth of a cell left of and a
  // fifth of a cell below the glyph's origin, where the font's ink falls.
  const float cell_width = cellWidth();
  const float cell_height = cellHeight();
  const sf::Vector2f paper_origin(cell.x - cell_width / 10.0f, cell.y + cell_height / 5.0f);
  const sf::Vector2f paper_left_top = placement.place(paper_origin, 0.0f, 0.0f);
  const sf::Vector2f paper_right_bottom = placement.place(paper_origin, cell_width, cell_height);
  const float left = paper_left_top.x;
  const float top = paper_left_top.y;
  const float right = paper_right_bottom.x;
  const float bottom = paper_right_bottom.y;
  // On a clear target the background matters only where earlier glyphs put
  // ink: everywhere else it would paint the background colour over itself.
  int count = ink_on ? paperVertices(cell, placement, left, top, right, bottom, p_out) : -1;
  if (count < 0) {
    paperQuad(p_out, left, top, right, bottom, background);
    count = 6;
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
  const sf::Vector2f origin(cell.x, cell.y);
  const sf::Vector2f glyph_left_top = placement.place(origin, quad.left, quad.top);
  const sf::Vector2f glyph_right_bottom = placement.place(origin, quad.right, quad.bottom);
  const float glyph_left = glyph_left_top.x;
  const float glyph_top = glyph_left_top.y;
  const float glyph_right = glyph_right_bottom.x;
  const float glyph_bottom = glyph_right_bottom.y;
  sf::Vertex* p_glyph = p_out + count;
  p_glyph[0] = sf::Vertex(sf::Vector2f(glyph_left, glyph_top), cell.ink, sf::Vector2f(quad.u1, quad.v1));
  p_glyph[1] = sf::Vertex(sf::Vector2f(glyph_right, glyph_top), cell.ink, sf::Vector2f(quad.u2, quad.v1));
  p_glyph[2] = sf::Vertex(sf::Vector2f(glyph_left, glyph_bottom), cell.ink, sf::Vector2f(quad.u1, quad.v2));
  p_glyph[3] = sf::Vertex(sf::Vector2f(glyph_left, glyph_bottom), cell.ink, sf::Vector2f(quad.u1, quad.v2));
  p_glyph[4] = sf::Vertex(sf::Vector2f(glyph_right, glyph_top), cell.ink, sf::Vector2f(quad.u2, quad.v1));
  p_glyph[5] = sf::Vertex(sf::Vector2f(glyph_right, glyph_bottom), cell.ink, sf::Vector2f(quad.u2, quad.v2));
  return count + 6;
}

int DisplayManager::getHorizontalPixels() const { return window_horizontal_pixels; }

int DisplayManager::getVerticalPixels() const { return window_vertical_pixels; }

int DisplayManager::getColumns() const { return window_horizontal_chars; }

int DisplayManager::getRows() const { return window_vertical_chars; }

sf::RenderWindow* DisplayManager::getWindow() const { return p_window.get(); }

const sf::Font& DisplayManager::getFont() const { return font; }

float cellWidth() {
  const DisplayManager& display = DisplayManager::getInstance();
  return static_cast<float>(display.getHorizontalPixels()) /
         static_cast<float>(display.getColumns());
}

float cellHeight() {
  const DisplayManager& display = DisplayManager::getInstance();
  return static_cast<float>(display.getVerticalPixels()) / static_cast<float>(display.getRows());
}

Vector spacesToPixels(Vector spaces) {
  const Vector pixels(spaces.getX() * cellWidth(), spaces.getY() * cellHeight());
  LogManager::getInstance().writeLog(
      30, "spacesToPixels(int): spaces (%.2f,%.2f) = pixels (%.2f,%.2f)", spaces.getX(),
      spaces.getY(), pixels.getX(), pixels.getY());
  return pixels;
}

Vector pixelsToSpaces(Vector pixels) {
  const Vector spaces(pixels.getX() / cellWidth(), pixels.getY() / cellHeight());
  LogManager::getInstance().writeLog(
      30, "pixelsToSpaces(): pixels (%.2f,%.2f) = spaces (%.2f,%.2f)", pixels.getX(),
      pixels.getY(), spaces.getX(), spaces.getY());
  return spaces;
}

void colorToRGB(Color color, unsigned char& r, unsigned char& g, unsigned char& b) {
  // CUSTOM leaves the caller's own red, green and blue.
  if (namedColorRGB(color, r, g, b) || color == CUSTOM) return;
  LogManager::getInstance().writeLog(5, "colorToRGB(): Color %d not supported.", static_cast<int>(color));
}

sf::Color colorToSFML(Color color) {
  unsigned char r = 0;
  unsigned char g = 0;
  unsigned char b = 0;
  if (namedColorRGB(color, r, g, b)) return sf::Color(r, g, b);
  if (color == CUSTOM)
    LogManager::getInstance().writeLog(5, "colorToSFML(): Color is CUSTOM.");
  else
    LogManager::getInstance().writeLog(5, "colorToSFML(): Color %d not supported.", static_cast<int>(color));
  return sf::Color::White;
}

}  // namespace zp

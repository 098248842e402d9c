#include "graphics/WindowDisplay.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <new>
#include <string>

#include <zephel/core/Config.h>
#include <zephel/core/LogManager.h>
#include <zephel/graphics/DisplayManager.h>
#include "graphics/BitmapFont.h"
#include "graphics/CellBatch.h"
#include "graphics/CellCanvas.h"
#include "graphics/FontCoverage.h"
#include "platform/platform.h"

namespace zp {

namespace {

// Glyphs larger than this would ask the font rasteriser for textures the
// graphics driver cannot hold.
constexpr float MAX_CHARACTER_SIZE = 1024.0f;

// The monospaced font the engine's set-up installs, for when the configured
// one cannot be loaded; empty where the build knows none.
#ifdef ZP_DEFAULT_FONT
const char* const DEFAULT_FONT = ZP_DEFAULT_FONT;
#else
const char* const DEFAULT_FONT = "";
#endif

}  // namespace

WindowDisplay::WindowDisplay()
    : p_window(),
      p_cell_rectangle(),
      background(sf::Color::Black),
      p_cell_text(),
      p_bitmap_font(),
      p_atlas(),
      p_batch(),
      p_coverage(),
      p_canvas(),
      window_clear(false),
      frame_direct(false),
      game_width(1),
      game_height(1),
      cell_width(1.0f),
      cell_height(1.0f),
      scale(1.0f),
      offset(0.0f, 0.0f),
      font_scale(2.0f),
      integer_scale(false),
      grow(false),
      title(),
      show_mouse(false),
      windowed_style(5),
      windowed_size(1, 1),
      fullscreen(false),
      screenshot_path() {}

WindowDisplay::~WindowDisplay() = default;

int WindowDisplay::open(const Config& config, int columns, int rows, int& pixels_wide, int& pixels_high,
                        sf::Font& font) {
  LogManager& log_manager = LogManager::getInstance();
  // Without an X display the windowing library aborts the process as soon as
  // a window or the desktop mode is asked for.
  if (!platform::displayAvailable()) {
    log_manager.writeLog("DisplayManager::startUp(): Unable to allocate window!");
    return -1;
  }
  platform::keepFreedMemory();
  // The image of the last frame lives in the window's context: it goes
  // before the window it was made for.
  p_canvas.reset();
  const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
  log_manager.writeLog(5, "DisplayManager::startUp(): window resolution (%d, %d) pixels.",
                       static_cast<int>(desktop.width), static_cast<int>(desktop.height));

  // Before the window: a window means a batch to draw into it.
  if (!p_batch) {
    try {
      p_batch.reset(new CellBatch());
    } catch (const std::bad_alloc&) {
      log_manager.writeLog("DisplayManager::startUp(): Unable to allocate batch.");
      return -1;
    }
  }

  // A bitmap font sets the size of a cell, so it is loaded before the window
  // opens at that size. The batch lets go of the last look's atlas first.
  p_batch->setLook(sf::Text(), sf::RectangleShape());
  p_atlas.reset();
  const std::string& font_file = config.getFontFile();
  std::string bitmap_failure;
  const bool bitmap_wanted = BitmapFont::formatOf(font_file) != BitmapFont::NOT_BITMAP;
  if (bitmap_wanted && loadBitmapFont(font_file, config.getFontMap(), bitmap_failure)) {
    const sf::Vector2u glyph = p_bitmap_font->getGlyphSize();
    pixels_wide = columns * static_cast<int>(glyph.x);
    pixels_high = rows * static_cast<int>(glyph.y);
  }
  const bool bitmap = p_atlas != nullptr;
  // A bitmap glyph's pixels stay whole: its scale keeps to whole steps.
  integer_scale = bitmap;
  game_width = pixels_wide;
  game_height = pixels_high;
  cell_width = static_cast<float>(pixels_wide) / static_cast<float>(columns);
  cell_height = static_cast<float>(pixels_high) / static_cast<float>(rows);
  font_scale = config.getFontScale();
  grow = config.getWindowResize() == "grow";
  title = config.getWindowTitle();
  show_mouse = config.getShowMouse();
  const sf::Uint32 style = static_cast<sf::Uint32>(config.getWindowStyle());
  fullscreen = (style & sf::Style::Fullscreen) != 0;
  // Back from full screen, a window with a title bar and a close button.
  windowed_style = fullscreen ? static_cast<sf::Uint32>(sf::Style::Titlebar | sf::Style::Close) : style;
  // A full screen of the configured size keeps it, as it always has.
  float wanted_scale = fullscreen ? 1.0f : config.getWindowScale();
  if (wanted_scale <= 0.0f) {
    // Legible on a dense screen without the player editing files: whole
    // steps of 96 dots per inch, as long as the window fits on the desktop.
    const float dpi = platform::screenDotsPerInch();
    wanted_scale = dpi >= 192.0f ? std::floor(dpi / 96.0f) : 1.0f;
    while (wanted_scale > 1.0f && (static_cast<float>(pixels_wide) * wanted_scale > static_cast<float>(desktop.width) ||
                                   static_cast<float>(pixels_high) * wanted_scale > static_cast<float>(desktop.height)))
      wanted_scale -= 1.0f;
    log_manager.writeLog(5, "DisplayManager::startUp(): screen of %.0f dots per inch: window scale %.0f.", dpi,
                         wanted_scale);
  }
  if (integer_scale) wanted_scale = std::max(1.0f, std::floor(wanted_scale));
  windowed_size = sf::Vector2u(
      static_cast<unsigned int>(std::max(1L, std::lround(static_cast<float>(pixels_wide) * wanted_scale))),
      static_cast<unsigned int>(std::max(1L, std::lround(static_cast<float>(pixels_high) * wanted_scale))));
  if (!makeWindow(windowed_size.x, windowed_size.y, style)) {
    log_manager.writeLog("DisplayManager::startUp(): Unable to allocate window!");
    return -1;
  }

  // The TrueType font whose code points are looked up below.
  std::string truetype_file = font_file;
  if (!bitmap && (bitmap_wanted || !font.loadFromFile(font_file))) {
    // A game whose font went missing still shows its text in the font the
    // engine's set-up installs, rather than not starting at all.
    const std::string fallback = DEFAULT_FONT;
    if (fallback.empty() || fallback == font_file || !font.loadFromFile(fallback)) {
      log_manager.writeLog("DisplayManager::startUp(): Unable to load font from file '%s'.", font_file.c_str());
      return -1;
    }
    if (bitmap_wanted) {
      log_manager.writeLog("DisplayManager::startUp(): Warning! Unable to load font from file '%s': %s. Using '%s'.",
                           font_file.c_str(), bitmap_failure.c_str(), fallback.c_str());
    } else {
      log_manager.writeLog("DisplayManager::startUp(): Warning! Unable to load font from file '%s'. Using '%s'.",
                           font_file.c_str(), fallback.c_str());
    }
    truetype_file = fallback;
  }
  // Read again here: SFML cannot tell whether the font has a glyph. Without
  // it every code point is drawn as SFML draws it, as before. A bitmap font
  // knows its own glyphs.
  if (bitmap) {
    p_coverage.reset();
  } else if (!p_coverage) {
    try {
      p_coverage.reset(new FontCoverage());
    } catch (const std::bad_alloc&) {
      p_coverage.reset();
    }
  }
  if (p_coverage && !p_coverage->open(truetype_file)) {
    p_coverage.reset();
  }
  p_batch->setCoverage(p_coverage.get());

  try {
    p_cell_rectangle.reset(new sf::RectangleShape(sf::Vector2f(cell_width, cell_height)));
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

  if (!bitmap) {
    p_cell_text->setFont(font);
    p_cell_text->setStyle(sf::Text::Bold);
    const float smaller = cell_width < cell_height ? cell_width : cell_height;
    const float wanted = font_scale * smaller;
    if (!(wanted >= 1.0f) || wanted > MAX_CHARACTER_SIZE) {
      const float used = wanted > MAX_CHARACTER_SIZE ? MAX_CHARACTER_SIZE : 1.0f;
      log_manager.writeLog("DisplayManager::startUp(): Warning! Character size %.2f out of range [1-%d]. Using %d.",
                           wanted, static_cast<int>(MAX_CHARACTER_SIZE), static_cast<int>(used));
    }
  }

  const Rgba configured = config.getWindowBackground();
  background = sf::Color(configured.r, configured.g, configured.b);
  p_cell_rectangle->setFillColor(background);
  const sf::Vector2u size = p_window->getSize();
  layOut(static_cast<int>(size.x), static_cast<int>(size.y));

  // The first drawing has a software rasteriser compile its shaders, which
  // takes longer than a frame; have it happen here, not in the game loop.
  // Without memory for the cell the first frame is only slower. A code
  // point the font has: one it lacks would be reported, though the game
  // never drew it.
  char32_t sample = U'x';
  if (bitmap) {
    sample = p_bitmap_font->getSomeCodePoint();
  } else if (p_coverage && !p_coverage->has(U'x')) {
    sample = p_coverage->replacement();
  }
  p_batch->clear();
  p_batch->add(CellBatch::Cell{0.0f, 0.0f, sample, sf::Color::White, sf::Color::Transparent});
  p_batch->flush(*p_window);
  // The same for the image of the last frame, drawn whole and then in part.
  // Without it (no memory, no off-screen image) the window is drawn the
  // plain way: slower, same pixels.
  try {
    p_canvas.reset(new CellCanvas());
  } catch (const std::bad_alloc&) {
    p_canvas.reset();
  }
  if (p_canvas) {
    // The image stays in the window itself where showing a frame leaves the
    // back buffer as it was; the texture is warmed up all the same, for the
    // tests that try it.
    const bool keep_window = p_canvas->probe(*p_window, background);
    // The third frame, drawn whole again, is composed in memory: the
    // painter's images are made here too.
    for (const bool keep : {false, true}) {
      p_canvas->setKeepWindow(keep);
      p_batch->add(CellBatch::Cell{0.0f, 0.0f, sample, sf::Color::White, sf::Color::Transparent});
      p_canvas->present(*p_batch, *p_window);
      p_canvas->present(*p_batch, *p_window);
      p_batch->add(CellBatch::Cell{0.0f, 0.0f, sample, sf::Color::White, sf::Color::Transparent});
      p_canvas->forget();
      p_canvas->present(*p_batch, *p_window);
      p_batch->clear();
    }
    p_canvas->setKeepWindow(keep_window);
    log_manager.writeLog(5, "DisplayManager::startUp(): frames kept in the %s.", keep_window ? "window" : "texture");
  }
  p_window->clear(background);
  window_clear = true;
  frame_direct = false;
  return 0;
}

bool WindowDisplay::makeWindow(unsigned int width, unsigned int height, sf::Uint32 style) {
  try {
    if (!p_window) {
      p_window.reset(new sf::RenderWindow(sf::VideoMode(width, height, 32), sf::String(title, std::locale()), style,
                                          sf::ContextSettings()));
    } else {
      p_window->create(sf::VideoMode(width, height, 32), sf::String(title, std::locale()), style,
                       sf::ContextSettings());
    }
  } catch (const std::bad_alloc&) {
    p_window.reset();
  }
  if (!p_window || !p_window->isOpen()) {
    p_window.reset();
    return false;
  }
  p_window->setMouseCursorVisible(show_mouse);
  p_window->setVerticalSyncEnabled(true);
  return true;
}

void WindowDisplay::applyLook() {
  if (p_atlas) {
    p_batch->setLook(*p_bitmap_font, *p_atlas, static_cast<unsigned int>(scale), background);
    return;
  }
  const float width = cell_width * scale;
  const float height = cell_height * scale;
  p_cell_rectangle->setSize(sf::Vector2f(width, height));
  const float smaller = width < height ? width : height;
  float character_size = font_scale * smaller;
  if (!(character_size >= 1.0f)) character_size = 1.0f;
  if (character_size > MAX_CHARACTER_SIZE) character_size = MAX_CHARACTER_SIZE;
  p_cell_text->setCharacterSize(static_cast<unsigned int>(character_size));
  p_batch->setLook(*p_cell_text, *p_cell_rectangle);
}

void WindowDisplay::setBackground(sf::Color new_background) {
  background = sf::Color(new_background.r, new_background.g, new_background.b);
  if (!p_window || !p_cell_rectangle) return;
  p_cell_rectangle->setFillColor(background);
  // A new look for the batch, which the canvas sees: the next frame is
  // drawn whole.
  applyLook();
}

void WindowDisplay::layOut(int width, int height) {
  // The window's own pixels: SFML keeps the old view after a resize, which
  // would stretch every frame.
  p_window->setView(sf::View(sf::FloatRect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height))));
  if (!grow) {
    float fit = std::min(static_cast<float>(width) / static_cast<float>(game_width),
                         static_cast<float>(height) / static_cast<float>(game_height));
    if (integer_scale) fit = std::max(1.0f, std::floor(fit));
    if (!(fit > 0.0f) || !std::isfinite(fit)) fit = 1.0f;
    scale = fit;
    offset = sf::Vector2f(
        std::max(0.0f, std::floor((static_cast<float>(width) - static_cast<float>(game_width) * scale) / 2.0f)),
        std::max(0.0f, std::floor((static_cast<float>(height) - static_cast<float>(game_height) * scale) / 2.0f)));
  } else {
    offset = sf::Vector2f(0.0f, 0.0f);
  }
  applyLook();
  if (p_canvas) p_canvas->forget();
  p_window->clear(background);
  window_clear = true;
}

bool WindowDisplay::resize(int width, int height, int& columns, int& rows) {
  if (!p_window || width <= 0 || height <= 0) return false;
  layOut(width, height);
  if (!grow) return false;
  const int new_columns = std::max(1, static_cast<int>(static_cast<float>(width) / (cell_width * scale)));
  const int new_rows = std::max(1, static_cast<int>(static_cast<float>(height) / (cell_height * scale)));
  const bool changed = new_columns != columns || new_rows != rows;
  columns = new_columns;
  rows = new_rows;
  game_width = std::max(1, static_cast<int>(std::lround(cell_width * static_cast<float>(columns))));
  game_height = std::max(1, static_cast<int>(std::lround(cell_height * static_cast<float>(rows))));
  return changed;
}

int WindowDisplay::toggleFullscreen(int& columns, int& rows) {
  if (!p_window) return -1;
  const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
  const bool to_fullscreen = !fullscreen;
  const bool made = to_fullscreen ? makeWindow(desktop.width, desktop.height, sf::Style::Fullscreen)
                                  : makeWindow(windowed_size.x, windowed_size.y, windowed_style);
  if (!made) {
    // Back to a window as it was, if it can still be made.
    if (!makeWindow(windowed_size.x, windowed_size.y, windowed_style)) return -1;
    fullscreen = false;
  } else {
    fullscreen = to_fullscreen;
  }
  if (p_canvas) p_canvas->setKeepWindow(p_canvas->probe(*p_window, background));
  const sf::Vector2u size = p_window->getSize();
  resize(static_cast<int>(size.x), static_cast<int>(size.y), columns, rows);
  return made ? 0 : -1;
}

bool WindowDisplay::isFullscreen() const { return fullscreen; }

void WindowDisplay::requestScreenshot(const std::string& path) { screenshot_path = path; }

void WindowDisplay::writeScreenshot() {
  const std::string path = screenshot_path;
  screenshot_path.clear();
  LogManager& log_manager = LogManager::getInstance();
  const sf::Vector2u size = p_window->getSize();
  sf::Texture texture;
  bool written = false;
  try {
    // The back buffer holds the frame about to be shown.
    if (texture.create(size.x, size.y)) {
      texture.update(*p_window);
      written = texture.copyToImage().saveToFile(path);
    }
  } catch (const std::bad_alloc&) {
    written = false;
  }
  if (written)
    log_manager.writeLog("DisplayManager::presentFrame(): Screenshot written to '%s'.", path.c_str());
  else
    log_manager.writeLog("DisplayManager::presentFrame(): Error! Unable to write screenshot '%s'.", path.c_str());
}

float WindowDisplay::getScale() const { return scale; }

Vector WindowDisplay::windowToGame(Vector window_pixel) const {
  if (scale == 1.0f && offset.x == 0.0f && offset.y == 0.0f) return window_pixel;
  return Vector((window_pixel.getX() - offset.x) / scale, (window_pixel.getY() - offset.y) / scale);
}


bool WindowDisplay::loadBitmapFont(const std::string& path, const std::string& map_path, std::string& reason) {
  try {
    if (!p_bitmap_font) p_bitmap_font.reset(new BitmapFont());
    if (!p_bitmap_font->loadFromFile(path, map_path, reason)) return false;
    const sf::Vector2u size = p_bitmap_font->getAtlas().getSize();
    const unsigned int largest = sf::Texture::getMaximumSize();
    if (size.x > largest || size.y > largest) {
      reason = "its glyphs take an atlas of " + std::to_string(size.x) + " x " + std::to_string(size.y) +
               " pixels; the graphics driver holds " + std::to_string(largest) + " a side";
      return false;
    }
    std::unique_ptr<sf::Texture> p_texture(new sf::Texture());
    if (!p_texture->loadFromImage(p_bitmap_font->getAtlas())) {
      reason = "the graphics driver refused its atlas of " + std::to_string(size.x) + " x " + std::to_string(size.y) +
               " pixels";
      return false;
    }
    // Nearest texel: a glyph's pixels stay sharp at any whole scale.
    p_texture->setSmooth(false);
    p_atlas = std::move(p_texture);
  } catch (const std::bad_alloc&) {
    reason = "out of memory";
    return false;
  }
  return true;
}

void WindowDisplay::close() {
  // Before the window: the image is drawn through the window's context.
  p_canvas.reset();
  if (p_window) p_window->close();
  p_window.reset();
  p_cell_text.reset();
  p_cell_rectangle.reset();
  if (p_batch) {
    p_batch->clear();
    p_batch->setCoverage(nullptr);
  }
  p_coverage.reset();
  window_clear = false;
  frame_direct = false;
}

int WindowDisplay::drawCharacter(Vector view_position, char32_t ch, sf::Color ink, sf::Color paper) {
  if (!p_window) return -1;
  const Vector pixel = spacesToPixels(view_position);
  // Unscaled, the sums below would leave every position as it is.
  const float x = scale == 1.0f ? pixel.getX() + offset.x : pixel.getX() * scale + offset.x;
  const float y = scale == 1.0f ? pixel.getY() + offset.y : pixel.getY() * scale + offset.y;
  const CellBatch::Cell cell = {x, y, ch, ink, paper};
  if (!p_batch->add(cell)) {
    // Drawing what has been collected makes room and keeps the order.
    flush();
    if (!p_batch->add(cell)) {
      LogManager::getInstance().writeLog("DisplayManager::drawCharacter(): Error! Out of memory. Character not drawn.");
      return -1;
    }
  }
  return 0;
}

void WindowDisplay::drawShape(const sf::Shape& shape) {
  if (!p_window) return;
  // The characters drawn before this shape must lie under it.
  flush();
  if (scale == 1.0f && offset.x == 0.0f && offset.y == 0.0f) {
    p_window->draw(shape);
    return;
  }
  // Shapes are sized in the game's pixels.
  sf::RenderStates states;
  states.transform.translate(offset).scale(scale, scale);
  p_window->draw(shape, states);
}

int WindowDisplay::present() {
  if (!p_window) return -1;
  if (frame_direct) {
    p_batch->flush(*p_window, window_clear);
  } else {
    drawFrame();
  }
  if (!screenshot_path.empty()) writeScreenshot();
  p_window->display();
  if (!p_canvas) {
    p_window->clear(background);
    window_clear = true;
  }
  frame_direct = false;
  return 0;
}

void WindowDisplay::drawFrame() {
  if (p_canvas) {
    if (p_canvas->present(*p_batch, *p_window)) {
      window_clear = false;
      return;
    }
    // The window holds an earlier frame; the canvas draws all next time.
    p_window->clear(background);
    window_clear = true;
  }
  p_batch->flush(*p_window, window_clear);
  window_clear = false;
}

int WindowDisplay::flush() {
  if (!p_window || !p_batch) {
    return -1;
  }
  if (!frame_direct) {
    // The characters so far go in as a frame of their own; whatever comes
    // after the caller's drawing must lie on top of it, so the rest of the
    // pass is drawn straight into the window.
    frame_direct = true;
    drawFrame();
    if (p_canvas) {
      p_canvas->windowDrawnInto();
    }
    return 0;
  }
  // Until now only the batch has drawn on the cleared window; whatever the
  // caller draws next leaves it no longer clear.
  const bool clear = window_clear;
  window_clear = false;
  p_batch->flush(*p_window, clear);
  return 0;
}

sf::RenderWindow* WindowDisplay::getWindow() const { return p_window.get(); }

bool WindowDisplay::showsDrawing() const { return p_window != nullptr; }

CellBatch* WindowDisplay::getCellBatch() const { return p_batch.get(); }

CellCanvas* WindowDisplay::getCellCanvas() const { return p_canvas.get(); }

}  // namespace zp

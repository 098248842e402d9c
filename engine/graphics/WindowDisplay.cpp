#include "graphics/WindowDisplay.h"

#include <locale>
#include <new>
#include <string>

#include <zephel/core/Config.h>
#include <zephel/core/LogManager.h>
#include <zephel/graphics/DisplayManager.h>
#include "graphics/CellBatch.h"
#include "graphics/CellCanvas.h"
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
      p_batch(),
      p_canvas(),
      window_clear(false),
      frame_direct(false) {}

WindowDisplay::~WindowDisplay() = default;

int WindowDisplay::open(const Config& config, int pixels_wide, int pixels_high, float cell_width, float cell_height,
                        sf::Font& font) {
  LogManager& log_manager = LogManager::getInstance();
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

  // Before the window: a window means a batch to draw into it.
  if (!p_batch) {
    try {
      p_batch.reset(new CellBatch());
    } catch (const std::bad_alloc&) {
      log_manager.writeLog("DisplayManager::startUp(): Unable to allocate batch.");
      return -1;
    }
  }

  try {
    p_window.reset(new sf::RenderWindow(sf::VideoMode(static_cast<unsigned int>(pixels_wide),
                                                      static_cast<unsigned int>(pixels_high), 32),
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
    // A game whose font went missing still shows its text in the font the
    // engine's set-up installs, rather than not starting at all.
    const std::string fallback = DEFAULT_FONT;
    if (fallback.empty() || fallback == config.getFontFile() || !font.loadFromFile(fallback)) {
      log_manager.writeLog("DisplayManager::startUp(): Unable to load font from file '%s'.",
                           config.getFontFile().c_str());
      return -1;
    }
    log_manager.writeLog("DisplayManager::startUp(): Warning! Unable to load font from file '%s'. Using '%s'.",
                         config.getFontFile().c_str(), fallback.c_str());
  }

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

  p_cell_text->setFont(font);
  p_cell_text->setStyle(sf::Text::Bold);
  const float smaller = cell_width < cell_height ? cell_width : cell_height;
  const float wanted = config.getFontScale() * smaller;
  float character_size = wanted;
  if (!(wanted >= 1.0f) || wanted > MAX_CHARACTER_SIZE) {
    character_size = wanted > MAX_CHARACTER_SIZE ? MAX_CHARACTER_SIZE : 1.0f;
    log_manager.writeLog("DisplayManager::startUp(): Warning! Character size %.2f out of range [1-%d]. Using %d.",
                         wanted, static_cast<int>(MAX_CHARACTER_SIZE), static_cast<int>(character_size));
  }
  p_cell_text->setCharacterSize(static_cast<unsigned int>(character_size));

  const Rgba configured = config.getWindowBackground();
  background = sf::Color(configured.r, configured.g, configured.b);
  p_cell_rectangle->setFillColor(background);
  p_batch->setLook(*p_cell_text, *p_cell_rectangle);

  // The first drawing has a software rasteriser compile its shaders, which
  // takes longer than a frame; have it happen here, not in the game loop.
  // Without memory for the cell the first frame is only slower.
  p_batch->clear();
  p_batch->add(CellBatch::Cell{0.0f, 0.0f, U'x', sf::Color::White, sf::Color::Transparent});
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
    for (const bool keep : {false, true}) {
      p_canvas->setKeepWindow(keep);
      p_batch->add(CellBatch::Cell{0.0f, 0.0f, U'x', sf::Color::White, sf::Color::Transparent});
      p_canvas->present(*p_batch, *p_window);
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

void WindowDisplay::close() {
  // Before the window: the image is drawn through the window's context.
  p_canvas.reset();
  if (p_window) p_window->close();
  p_window.reset();
  p_cell_text.reset();
  p_cell_rectangle.reset();
  if (p_batch) p_batch->clear();
  window_clear = false;
  frame_direct = false;
}

int WindowDisplay::drawCharacter(Vector view_position, char32_t ch, sf::Color ink, sf::Color paper) {
  if (!p_window) return -1;
  const Vector pixel = spacesToPixels(view_position);
  const CellBatch::Cell cell = {pixel.getX(), pixel.getY(), ch, ink, paper};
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
  p_window->draw(shape);
}

int WindowDisplay::present() {
  if (!p_window) return -1;
  if (frame_direct) {
    p_batch->flush(*p_window, window_clear);
  } else {
    drawFrame();
  }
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

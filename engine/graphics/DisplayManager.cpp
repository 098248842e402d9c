#include <zephel/graphics/DisplayManager.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <locale>
#include <new>
#include <string>

#include <SFML/Graphics.hpp>

#include <zephel/core/Config.h>
#include <zephel/core/LogManager.h>
#include "graphics/CellBatch.h"
#include "graphics/CellCanvas.h"
#include "graphics/TerminalDisplay.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include <zephel/geometry/Box.h>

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
      p_batch(),
      p_canvas(),
      window_clear(false),
      frame_direct(false),
      p_terminal(),
      view_corner(0.0f, 0.0f),
      p_resize_listener(nullptr) {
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
        config.getWindowHorizontalPixels(), config.getWindowVerticalPixels(), config.getWindowHorizontalChars(),
        config.getWindowVerticalChars());
    return -1;
  }
  if (!geometry_valid) {
    log_manager.writeLog(
        "DisplayManager::startUp(): Warning! Window of %d x %d pixels and %d x %d characters not valid. "
        "Keeping %d x %d pixels and %d x %d characters.",
        config.getWindowHorizontalPixels(), config.getWindowVerticalPixels(), config.getWindowHorizontalChars(),
        config.getWindowVerticalChars(), window_horizontal_pixels, window_vertical_pixels, window_horizontal_chars,
        window_vertical_chars);
  } else {
    window_horizontal_pixels = config.getWindowHorizontalPixels();
    window_vertical_pixels = config.getWindowVerticalPixels();
    window_horizontal_chars = config.getWindowHorizontalChars();
    window_vertical_chars = config.getWindowVerticalChars();
  }

  if (config.getHeadless()) {
    log_manager.writeLog(1, "DisplayManager::startUp(): not doing graphics since in headless mode.");
  } else if (config.getTerminal()) {
    if (startTerminal() != 0) return -1;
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
      p_window.reset(new sf::RenderWindow(sf::VideoMode(static_cast<unsigned int>(window_horizontal_pixels),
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
      log_manager.writeLog("DisplayManager::startUp(): Warning! Character size %.2f out of range [1-%d]. Using %d.",
                           wanted, static_cast<int>(MAX_CHARACTER_SIZE), static_cast<int>(character_size));
    }
    p_cell_text->setCharacterSize(static_cast<unsigned int>(character_size));

    background = colorToSFML(static_cast<Color>(config.getWindowBackgroundColor()));
    p_cell_rectangle->setFillColor(background);
    p_batch->setLook(*p_cell_text, *p_cell_rectangle);

    // The first drawing has a software rasteriser compile its shaders, which
    // takes longer than a frame; have it happen here, not in the game loop.
    // Without memory for the cell the first frame is only slower.
    p_batch->clear();
    p_batch->add(CellBatch::Cell{0.0f, 0.0f, 'x', sf::Color::White});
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
        p_batch->add(CellBatch::Cell{0.0f, 0.0f, 'x', sf::Color::White});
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
  }

  Manager::startUp();
  log_manager.writeLog(5, "DisplayManager::startUp(): successfully started.");
  return 0;
}

void DisplayManager::shutDown() {
  // Before the window: the image is drawn through the window's context.
  p_canvas.reset();
  if (p_terminal) {
    p_terminal->close();
  }
  if (p_window) {
    p_window->close();
  }
  p_window.reset();
  p_cell_text.reset();
  p_cell_rectangle.reset();
  if (p_batch) {
    p_batch->clear();
  }
  window_clear = false;
  frame_direct = false;
  Manager::shutDown();
  LogManager::getInstance().writeLog(5, "DisplayManager::shutDown(): successfully stopped.");
}

int DisplayManager::drawCharacter(Vector world_pos, char ch, unsigned char r, unsigned char g, unsigned char b) {
  if (!isStarted()) {
    LogManager::getInstance().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  if (isTerminal()) {
    const Vector view = world_pos - view_corner;
    p_terminal->drawCell(view.getX(), view.getY(), ch, r, g, b);
    return 0;
  }
  if (Config::getInstance().getHeadless() || !p_window) {
    return -1;
  }
  const Vector pixel = spacesToPixels(world_pos - view_corner);
  const CellBatch::Cell cell = {pixel.getX(), pixel.getY(), ch, sf::Color(r, g, b, 255)};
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

int DisplayManager::drawText(Vector world_pos, std::string text, Alignment alignment, Color color) {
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
  if (isTerminal()) {
    return p_terminal->present();
  }
  if (Config::getInstance().getHeadless() || !p_window) {
    return -1;
  }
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

void DisplayManager::drawFrame() {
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

int DisplayManager::flush() {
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

int DisplayManager::startTerminal() {
  LogManager& log_manager = LogManager::getInstance();
  if (!p_terminal) {
    try {
      p_terminal.reset(new TerminalDisplay());
    } catch (const std::bad_alloc&) {
      log_manager.writeLog("DisplayManager::startUp(): Unable to allocate terminal.");
      return -1;
    }
  }
  FILE* p_out = platform::terminalOutput();
  FILE* p_in = platform::terminalInput();
  if (!platform::terminalStreams(p_out, p_in)) {
    log_manager.writeLog(
        "DisplayManager::startUp(): Unable to open terminal: standard input and output are not a terminal.");
    return -1;
  }
  const Config& config = Config::getInstance();
  if (p_terminal->open(p_out, p_in, "", static_cast<Color>(config.getWindowBackgroundColor())) != 0) return -1;
  const int wanted_columns = window_horizontal_chars;
  const int wanted_rows = window_vertical_chars;
  takeTerminalSize();
  log_manager.writeLog(5, "DisplayManager::startUp(): terminal of %d x %d characters.", window_horizontal_chars,
                       window_vertical_chars);
  if (window_horizontal_chars < wanted_columns || window_vertical_chars < wanted_rows) {
    log_manager.writeLog(
        "DisplayManager::startUp(): Warning! Terminal of %d x %d characters is smaller than %d x %d. Showing what "
        "fits.",
        window_horizontal_chars, window_vertical_chars, wanted_columns, wanted_rows);
  }
  return 0;
}

void DisplayManager::takeTerminalSize() {
  const Config& config = Config::getInstance();
  const int columns = p_terminal->getColumns();
  const int rows = p_terminal->getRows();
  if (columns <= 0 || rows <= 0) return;
  // Shapes are measured in pixels: a cell keeps the size the configuration
  // gives it, whatever the number of cells.
  const bool geometry_valid = config.getWindowHorizontalPixels() > 0 && config.getWindowVerticalPixels() > 0 &&
                              config.getWindowHorizontalChars() > 0 && config.getWindowVerticalChars() > 0;
  const float cell_width = geometry_valid ? static_cast<float>(config.getWindowHorizontalPixels()) /
                                                static_cast<float>(config.getWindowHorizontalChars())
                                          : cellWidth();
  const float cell_height = geometry_valid ? static_cast<float>(config.getWindowVerticalPixels()) /
                                                 static_cast<float>(config.getWindowVerticalChars())
                                           : cellHeight();
  window_horizontal_chars = columns;
  window_vertical_chars = rows;
  window_horizontal_pixels = std::max(1, static_cast<int>(std::lround(cell_width * static_cast<float>(columns))));
  window_vertical_pixels = std::max(1, static_cast<int>(std::lround(cell_height * static_cast<float>(rows))));
}

bool DisplayManager::isTerminal() const { return p_terminal && p_terminal->isOpen(); }

int DisplayManager::fillShape(const sf::Shape& shape) {
  if (!isTerminal()) return -1;
  p_terminal->fillShape(shape, cellWidth(), cellHeight());
  return 0;
}

int DisplayManager::updateTerminalSize() {
  if (!isTerminal()) return -1;
  if (!p_terminal->updateSize()) return 0;
  takeTerminalSize();
  LogManager& log_manager = LogManager::getInstance();
  log_manager.writeLog("DisplayManager::updateTerminalSize(): Terminal now %d x %d characters.",
                       window_horizontal_chars, window_vertical_chars);
  const Config& config = Config::getInstance();
  if (window_horizontal_chars < config.getWindowHorizontalChars() ||
      window_vertical_chars < config.getWindowVerticalChars()) {
    log_manager.writeLog(
        "DisplayManager::updateTerminalSize(): Warning! Terminal of %d x %d characters is smaller than %d x %d. "
        "Showing what fits.",
        window_horizontal_chars, window_vertical_chars, config.getWindowHorizontalChars(),
        config.getWindowVerticalChars());
  }
  if (p_resize_listener != nullptr) p_resize_listener(window_horizontal_chars, window_vertical_chars);
  return 0;
}

void DisplayManager::setViewCorner(Vector new_view_corner) { view_corner = new_view_corner; }

Vector DisplayManager::getViewCorner() const { return view_corner; }

void DisplayManager::setResizeListener(void (*listener)(int columns, int rows)) { p_resize_listener = listener; }

int DisplayManager::getHorizontalPixels() const { return window_horizontal_pixels; }

int DisplayManager::getVerticalPixels() const { return window_vertical_pixels; }

int DisplayManager::getColumns() const { return window_horizontal_chars; }

int DisplayManager::getRows() const { return window_vertical_chars; }

sf::RenderWindow* DisplayManager::getWindow() {
  // Whoever asks for the window may draw into it: keep the order of what is
  // drawn, and have the kept frame forget what the window holds.
  if (p_window && isStarted()) flush();
  return p_window.get();
}

sf::RenderWindow* DisplayManager::peekWindow() const { return p_window.get(); }

const sf::Font& DisplayManager::getFont() const { return font; }

CellBatch* DisplayManager::getCellBatch() const { return p_batch.get(); }

CellCanvas* DisplayManager::getCellCanvas() const { return p_canvas.get(); }

float cellWidth() {
  const DisplayManager& display = DisplayManager::getInstance();
  return static_cast<float>(display.getHorizontalPixels()) / static_cast<float>(display.getColumns());
}

float cellHeight() {
  const DisplayManager& display = DisplayManager::getInstance();
  return static_cast<float>(display.getVerticalPixels()) / static_cast<float>(display.getRows());
}

Vector spacesToPixels(Vector spaces) {
  const Vector pixels(spaces.getX() * cellWidth(), spaces.getY() * cellHeight());
  LogManager::getInstance().writeLog(30, "spacesToPixels(int): spaces (%.2f,%.2f) = pixels (%.2f,%.2f)", spaces.getX(),
                                     spaces.getY(), pixels.getX(), pixels.getY());
  return pixels;
}

Vector pixelsToSpaces(Vector pixels) {
  const Vector spaces(pixels.getX() / cellWidth(), pixels.getY() / cellHeight());
  LogManager::getInstance().writeLog(30, "pixelsToSpaces(): pixels (%.2f,%.2f) = spaces (%.2f,%.2f)", pixels.getX(),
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

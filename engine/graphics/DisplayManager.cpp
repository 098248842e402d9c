/*
 * The display manager, a single instance, turns the game's drawing calls (characters, colours and
 * UTF-8 text placed in world cells) into calls on one backend, which startUp chooses: headless,
 * terminal, web or window. It keeps the grid's geometry, pixels and characters on each side, which
 * the free functions cellWidth, cellHeight, spacesToPixels and pixelsToSpaces divide by. Positions
 * are moved into the view by subtracting view_corner before they reach the backend. Drawing and
 * presenting need startUp to have succeeded, and most of them check isStarted. Terminal and window
 * resizes rewrite the geometry and then call the resize listener.
 */
#include <zephel/graphics/DisplayManager.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>
#include <string>

#include <SFML/Graphics.hpp>

#include <zephel/core/Config.h>
#include <zephel/core/LogManager.h>
#include <zephel/core/utf8.h>
#include "graphics/DisplayBackend.h"
#include "graphics/HeadlessDisplay.h"
#include "graphics/TerminalDisplay.h"
#include "graphics/WebDisplay.h"
#include "graphics/WindowDisplay.h"
#include "platform/platform.h"
#include "platform/terminal.h"

namespace zp {

// A function-local static, built on the first call; the free conversion functions below reach the
// geometry through it.
DisplayManager& DisplayManager::getInstance() {
  static DisplayManager instance;
  return instance;
}

// The default geometry until start-up copies the configuration's, so that the
// cell conversions never divide by zero.
DisplayManager::DisplayManager()
    : font(),
      window_horizontal_pixels(1024),
      window_vertical_pixels(768),
      window_horizontal_chars(80),
      window_vertical_chars(24),
      p_window_display(),
      p_terminal(),
      p_headless(),
      p_web(),
      p_backend(nullptr),
      view_corner(0.0f, 0.0f),
      p_resize_listener(nullptr),
      background(BLACK) {
  // The type name is what the "not started" messages print through getType.
  setType("DisplayManager");
}

DisplayManager::~DisplayManager() = default;

int DisplayManager::startUp() {
  LogManager& log_manager = LogManager::getInstance();
  // A second start-up changes nothing: neither the geometry nor the backend.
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
  // Headless, bad geometry is only warned about and the previous sides stay, so cellWidth and
  // cellHeight never divide by zero or less.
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
  // Taken in every mode, before the backend opens, so the backends and drawCode composite over the
  // configured background.
  background = config.getWindowBackground();

  // Where the game is shown is chosen here, once; everything after only
  // calls the backend.
  p_backend = nullptr;
  if (config.getHeadless()) {
    log_manager.writeLog(1, "DisplayManager::startUp(): not doing graphics since in headless mode.");
    // The headless display is made once and used again after a shutDown and a later startUp.
    if (!p_headless) {
      try {
        p_headless.reset(new HeadlessDisplay());
      } catch (const std::bad_alloc&) {
        log_manager.writeLog("DisplayManager::startUp(): Unable to allocate headless display.");
        return -1;
      }
    }
    // Failing to keep the cells is only a warning: the game still runs headless.
    if (!p_headless->open(window_horizontal_chars, window_vertical_chars))
      log_manager.writeLog("DisplayManager::startUp(): Warning! No memory to keep the cells of %d x %d characters.",
                           window_horizontal_chars, window_vertical_chars);
    p_backend = p_headless.get();
  } else if (config.getTerminal()) {
    if (startTerminal() != 0) return -1;
  } else if (config.getDisplay() == "web") {
    if (startWeb() != 0) return -1;
  } else {
    if (startWindow() != 0) return -1;
  }

  // Reached only when a backend started, so after any failure above isStarted stays false and the
  // drawing calls refuse.
  Manager::startUp();
  log_manager.writeLog(5, "DisplayManager::startUp(): successfully started.");
  return 0;
}

void DisplayManager::shutDown() {
  // Closes the backend but keeps the display objects, which a later startUp opens again.
  if (p_backend != nullptr) p_backend->close();
  p_backend = nullptr;
  Manager::shutDown();
  LogManager::getInstance().writeLog(5, "DisplayManager::shutDown(): successfully stopped.");
}

int DisplayManager::drawCharacter(Vector world_pos, char ch, unsigned char r, unsigned char g, unsigned char b) {
  if (!isStarted()) {
    LogManager::getInstance().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  // Casting through unsigned char turns a byte above 127 into code point 128 to 255, not a wrapped
  // char32_t. The paper is Rgba(), the same default the ink form passes.
  return drawCode(world_pos, static_cast<unsigned char>(ch), sf::Color(r, g, b, 255), Rgba());
}

int DisplayManager::drawCharacter(Vector world_pos, char32_t ch, Rgba ink, Rgba paper) {
  if (!isStarted()) {
    LogManager::getInstance().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  return drawCode(world_pos, ch, sf::Color(ink.r, ink.g, ink.b, ink.a), paper);
}

int DisplayManager::drawCharacter(Vector world_pos, char32_t ch, Color color) {
  // Before start-up a headless game returns -1 here with no log line, while the forms that check
  // isStarted write one.
  if (p_backend == nullptr && Config::getInstance().getHeadless()) return -1;
  return drawCharacter(world_pos, ch, Rgba(color), Rgba());
}

int DisplayManager::drawCode(Vector world_pos, char32_t ch, sf::Color ink, Rgba paper) {
  const Vector view_position = world_pos - view_corner;
  // The view column is rounded to the nearest cell. Example with 80 columns: x 79.2 gives
  // floor(79.7) = 79, and 79 + 1 >= 80, so a wide character there becomes a space.
  if (columnsOf(ch) == 2 && std::floor(view_position.getX() + 0.5f) + 1.0f >= static_cast<float>(window_horizontal_chars)) {
    // The right half would fall off the screen: the background only, alike
    // in every display.
    ch = U' ';
  }
  sf::Color own = sf::Color::Transparent;
  if (!paper.isNone()) {
    // A paper that is not fully opaque is combined with the manager's background through over, and
    // the result is sent at alpha 255. A paper for which isNone holds stays at alpha 0, the
    // screen's background.
    const Rgba opaque = paper.a == 255 ? paper : paper.over(background);
    own = sf::Color(opaque.r, opaque.g, opaque.b, 255);
  }
  return p_backend->drawCharacter(view_position, ch, ink, own);
}

int DisplayManager::drawCharacter(Vector world_pos, char ch, Color color) {
  // Before start-up there is no backend yet; a headless game's colour form
  // has always been silent then.
  if (p_backend == nullptr && Config::getInstance().getHeadless()) return -1;
  // CUSTOM and unsupported colours leave these as they are: white ink.
  unsigned char r = 255;
  unsigned char g = 255;
  unsigned char b = 255;
  // colorToRGB changes r, g and b only for BLACK to WHITE.
  colorToRGB(color, r, g, b);
  return drawCharacter(world_pos, ch, r, g, b);
}

int DisplayManager::drawText(Vector world_pos, std::string text, Alignment alignment, Color color) {
  if (!isStarted()) {
    LogManager::getInstance().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  unsigned char r = 255;
  unsigned char g = 255;
  unsigned char b = 255;
  colorToRGB(color, r, g, b);
  return drawCodes(world_pos, text, alignment, sf::Color(r, g, b, 255), Rgba());
}

int DisplayManager::drawText(Vector world_pos, const std::string& text, Alignment alignment, Rgba ink, Rgba paper) {
  if (!isStarted()) {
    LogManager::getInstance().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  return drawCodes(world_pos, text, alignment, sf::Color(ink.r, ink.g, ink.b, ink.a), paper);
}

int DisplayManager::drawCodes(Vector world_pos, const std::string& text, Alignment alignment, sf::Color ink,
                              Rgba paper) {
  std::u32string code_points;
  size_t bad_offset = 0;
  // Nothing is drawn from text with bad UTF-8; the log gives the byte offset that decodeUtf8
  // reports.
  if (!decodeUtf8(text, code_points, bad_offset)) {
    LogManager::getInstance().writeLog("DisplayManager::drawText(): Error! Text is not UTF-8 at byte %zu. Not drawn.",
                                       bad_offset);
    return -1;
  }
  // Counted in columns, not code points: a wide character counts 2, so the alignment below follows
  // the width on screen.
  const int length = columnsOf(code_points);
  Vector start = world_pos;
  switch (alignment) {
    case ALIGN_CENTER:
      // Integer halving: a five-character string starts two cells to the left.
      start.setX(world_pos.getX() - static_cast<float>(length / 2));
      break;
    case ALIGN_RIGHT:
      // Right alignment starts the text length columns to the left, so the last column drawn is
      // the one just left of world_pos.
      start.setX(world_pos.getX() - static_cast<float>(length));
      break;
    default:
      break;
  }
  float x = start.getX();
  for (char32_t code_point : code_points) {
    drawCode(Vector(x, start.getY()), code_point, ink, paper);
    // Moving by each code point's columns keeps a wide character's second cell free for it.
    x += static_cast<float>(columnsOf(code_point));
  }
  // Headless, the cells are kept, yet nothing was shown.
  return hasScreen() ? 0 : -1;
}

int DisplayManager::presentFrame() {
  if (!isStarted()) {
    LogManager::getInstance().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  // The backend shows the frame and starts the next one; headless and terminal give their own
  // result.
  return p_backend->present();
}

// Before start-up, and after shutDown, there is no backend, so -1.
int DisplayManager::flush() { return p_backend != nullptr ? p_backend->flush() : -1; }

int DisplayManager::startWindow() {
  if (!p_window_display) {
    try {
      p_window_display.reset(new WindowDisplay());
    } catch (const std::bad_alloc&) {
      LogManager::getInstance().writeLog("DisplayManager::startUp(): Unable to allocate window!");
      return -1;
    }
  }
  // Chosen before it opens: a window opened before a later failure stays.
  p_backend = p_window_display.get();
  // A bitmap font's glyphs set the size of a cell, and so the game's pixels,
  // which the cell and pixel conversions (the mouse, shapes) go by; the
  // window may show them scaled.
  int pixels_wide = window_horizontal_pixels;
  int pixels_high = window_vertical_pixels;
  const int result = p_window_display->open(Config::getInstance(), window_horizontal_chars, window_vertical_chars,
                                            pixels_wide, pixels_high, font);
  // open may change the pixel sides through these references, for example to fit a bitmap font's
  // glyphs. The new sides are copied back so that the conversions go by the game's pixels.
  window_horizontal_pixels = pixels_wide;
  window_vertical_pixels = pixels_high;
  return result;
}

int DisplayManager::startWeb() {
  if (!p_web) {
    try {
      p_web.reset(new WebDisplay());
    } catch (const std::bad_alloc&) {
      LogManager::getInstance().writeLog("DisplayManager::startUp(): Unable to allocate the web display.");
      return -1;
    }
  }
  const Config& config = Config::getInstance();
  WebDisplay::Layout layout;
  layout.columns = window_horizontal_chars;
  layout.rows = window_vertical_chars;
  // cellWidth and cellHeight read this instance's geometry, which startUp has just set.
  layout.cell_width = cellWidth();
  layout.cell_height = cellHeight();
  layout.title = config.getWindowTitle();
  const Rgba opaque = background;
  if (p_web->open(config, layout, sf::Color(opaque.r, opaque.g, opaque.b, 255), config.getFontFile()) != 0) return -1;
  // Unlike the window, the web display becomes the backend only after it opened.
  p_backend = p_web.get();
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
  // Both streams must be a terminal, or start-up fails with no backend chosen.
  if (!platform::terminalStreams(p_out, p_in)) {
    log_manager.writeLog(
        "DisplayManager::startUp(): Unable to open terminal: standard input and output are not a terminal.");
    return -1;
  }
  const Config& config = Config::getInstance();
  if (p_terminal->open(p_out, p_in, "", config.getWindowBackground()) != 0) return -1;
  p_backend = p_terminal.get();
  // Saved before takeTerminalSize replaces the counts with the terminal's own, to warn when the
  // terminal is smaller than asked.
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
  // A size of zero or less reported by the terminal keeps the previous geometry.
  if (columns <= 0 || rows <= 0) return;
  // Shapes are measured in pixels: a cell keeps the size the configuration
  // gives it, whatever the number of cells.
  const bool geometry_valid = config.getWindowHorizontalPixels() > 0 && config.getWindowVerticalPixels() > 0 &&
                              config.getWindowHorizontalChars() > 0 && config.getWindowVerticalChars() > 0;
  // The cell size comes from the configuration when it is valid, else from the current geometry.
  // Example: 1024 x 768 pixels over 80 x 24 characters gives cells of 12.8 x 32, so a terminal of
  // 100 x 30 becomes 1280 x 960 pixels.
  const float cell_width = geometry_valid ? static_cast<float>(config.getWindowHorizontalPixels()) /
                                                static_cast<float>(config.getWindowHorizontalChars())
                                          : cellWidth();
  const float cell_height = geometry_valid ? static_cast<float>(config.getWindowVerticalPixels()) /
                                                 static_cast<float>(config.getWindowVerticalChars())
                                           : cellHeight();
  window_horizontal_chars = columns;
  window_vertical_chars = rows;
  // lround gives the nearest whole pixel, and max keeps each side at least 1 for the divisions in
  // cellWidth and cellHeight.
  window_horizontal_pixels = std::max(1, static_cast<int>(std::lround(cell_width * static_cast<float>(columns))));
  window_vertical_pixels = std::max(1, static_cast<int>(std::lround(cell_height * static_cast<float>(rows))));
}

bool DisplayManager::isTerminal() const { return p_backend != nullptr && p_backend->isTerminal(); }

int DisplayManager::fillShape(const sf::Shape& shape) {
  // Filling a shape is offered only on a terminal; drawShape below takes any backend that shows
  // drawing.
  if (!isTerminal()) return -1;
  p_backend->drawShape(shape);
  return 0;
}

int DisplayManager::drawShape(const sf::Shape& shape) {
  if (!hasScreen()) return -1;
  p_backend->drawShape(shape);
  return 0;
}

bool DisplayManager::hasScreen() const { return p_backend != nullptr && p_backend->showsDrawing(); }

DisplayBackend* DisplayManager::getBackend() const { return p_backend; }

bool DisplayManager::getScreenCell(int x, int y, ScreenCell& cell) const {
  if (p_backend == nullptr) return false;
  HeadlessDisplay::Cell kept;
  // Only the headless and web displays keep their cells. A window or terminal backend, and
  // coordinates outside the grid, give false with cell untouched.
  if (p_backend == p_headless.get()) {
    if (x < 0 || y < 0 || x >= p_headless->getColumns() || y >= p_headless->getRows()) return false;
    kept = p_headless->getCell(x, y);
  } else if (p_backend == p_web.get()) {
    if (x < 0 || y < 0 || x >= p_web->getColumns() || y >= p_web->getRows()) return false;
    kept = p_web->getCell(x, y);
  } else {
    return false;
  }
  cell.ch = kept.ch;
  cell.ink = Rgba(kept.color.r, kept.color.g, kept.color.b, kept.color.a);
  cell.paper = Rgba(kept.background.r, kept.background.g, kept.background.b, kept.background.a);
  cell.bold = kept.bold;
  cell.wide_tail = kept.wide_tail;
  return true;
}

int DisplayManager::updateTerminalSize() {
  if (!isTerminal()) return -1;
  // When the size did not change, nothing is logged and the listener is not called.
  if (!p_backend->updateSize()) return 0;
  takeTerminalSize();
  LogManager& log_manager = LogManager::getInstance();
  log_manager.writeLog("DisplayManager::updateTerminalSize(): Terminal now %d x %d characters.",
                       window_horizontal_chars, window_vertical_chars);
  const Config& config = Config::getInstance();
  // Compared with the configuration's counts, the size the game asked for, not with the previous
  // terminal size.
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

int DisplayManager::updateWindowSize(int width, int height) {
  if (peekWindow() == nullptr || !p_window_display) return -1;
  int columns = window_horizontal_chars;
  int rows = window_vertical_chars;
  // resize reports through columns and rows the grid that fits; only when it returns true do the
  // geometry and listener follow.
  if (p_window_display->resize(width, height, columns, rows)) followGrownWindow(columns, rows);
  return 0;
}

int DisplayManager::toggleFullscreen() {
  if (peekWindow() == nullptr || !p_window_display) return -1;
  int columns = window_horizontal_chars;
  int rows = window_vertical_chars;
  const int result = p_window_display->toggleFullscreen(columns, rows);
  if (result != 0) LogManager::getInstance().writeLog("DisplayManager::toggleFullscreen(): Error! Unable to make the window again.");
  // Even after a failure, when a window exists again with a different grid, the geometry follows
  // it; the failure is still returned.
  if (peekWindow() != nullptr && (columns != window_horizontal_chars || rows != window_vertical_chars))
    followGrownWindow(columns, rows);
  return result;
}

void DisplayManager::followGrownWindow(int columns, int rows) {
  // Taken before the counts change, so the cells keep their size and the pixel sides grow or
  // shrink with the grid. Example: cells 12.8 wide and 100 columns give 1280 pixels.
  const float cell_width = cellWidth();
  const float cell_height = cellHeight();
  window_horizontal_chars = columns;
  window_vertical_chars = rows;
  window_horizontal_pixels = std::max(1, static_cast<int>(std::lround(cell_width * static_cast<float>(columns))));
  window_vertical_pixels = std::max(1, static_cast<int>(std::lround(cell_height * static_cast<float>(rows))));
  LogManager::getInstance().writeLog("DisplayManager::updateWindowSize(): Window now %d x %d characters.", columns,
                                     rows);
  if (p_resize_listener != nullptr) p_resize_listener(columns, rows);
}

bool DisplayManager::isFullscreen() const {
  return peekWindow() != nullptr && p_window_display && p_window_display->isFullscreen();
}

int DisplayManager::takeScreenshot(const std::string& path) {
  if (peekWindow() == nullptr || !p_window_display) return -1;
  std::string name = path;
  // An empty path picks the first name from screenshot-001.png to screenshot-999.png that does not
  // exist. A name whose check fails with an error is passed over like one that exists.
  for (int number = 1; name.empty() && number <= 999; number++) {
    char candidate[32];
    std::snprintf(candidate, sizeof(candidate), "screenshot-%03d.png", number);
    std::error_code error;
    if (!std::filesystem::exists(candidate, error) && !error) name = candidate;
  }
  if (name.empty()) {
    LogManager::getInstance().writeLog(
        "DisplayManager::takeScreenshot(): Error! screenshot-001.png to screenshot-999.png all exist.");
    return -1;
  }
  // A name given by the caller is used as it stands, even when a file of that name exists.
  p_window_display->requestScreenshot(name);
  return 0;
}

float DisplayManager::getWindowScale() const {
  // Without a window, 1 is returned, so window and game pixels are the same.
  return peekWindow() != nullptr && p_window_display ? p_window_display->getScale() : 1.0f;
}

Vector DisplayManager::windowToSpaces(Vector window_pixel) const {
  const Vector game_pixel =
      peekWindow() != nullptr && p_window_display ? p_window_display->windowToGame(window_pixel) : window_pixel;
  return pixelsToSpaces(game_pixel);
}

void DisplayManager::setViewCorner(Vector new_view_corner) { view_corner = new_view_corner; }

Vector DisplayManager::getViewCorner() const { return view_corner; }

void DisplayManager::setResizeListener(void (*listener)(int columns, int rows)) { p_resize_listener = listener; }

Rgba DisplayManager::getBackgroundColor() const { return background; }

void DisplayManager::setBackgroundColor(Rgba new_background) {
  // Alpha is forced to 255, so drawCode can always composite a translucent paper over it.
  background = Rgba(new_background.r, new_background.g, new_background.b, 255);
  if (p_backend != nullptr) p_backend->setBackground(sf::Color(background.r, background.g, background.b));
}

int DisplayManager::getHorizontalPixels() const { return window_horizontal_pixels; }

int DisplayManager::getVerticalPixels() const { return window_vertical_pixels; }

int DisplayManager::getColumns() const { return window_horizontal_chars; }

int DisplayManager::getRows() const { return window_vertical_chars; }

sf::RenderWindow* DisplayManager::getWindow() {
  sf::RenderWindow* p_window = peekWindow();
  // Whoever asks for the window may draw into it: keep the order of what is
  // drawn, and have the kept frame forget what the window holds.
  if (p_window != nullptr && isStarted()) flush();
  return p_window;
}

// Unlike getWindow, it flushes nothing, so the checks of the size and fullscreen calls leave the
// queue alone.
sf::RenderWindow* DisplayManager::peekWindow() const { return p_backend != nullptr ? p_backend->getWindow() : nullptr; }

const sf::Font& DisplayManager::getFont() const { return font; }

CellBatch* DisplayManager::getCellBatch() const {
  // Only the window display has a cell batch and canvas; every other mode gives null.
  return p_window_display ? p_window_display->getCellBatch() : nullptr;
}

CellCanvas* DisplayManager::getCellCanvas() const {
  return p_window_display ? p_window_display->getCellCanvas() : nullptr;
}

float cellWidth() {
  const DisplayManager& display = DisplayManager::getInstance();
  // Example: 1024 pixels over 80 columns gives 12.8 pixels a cell. The geometry stays positive
  // from construction on, so the division is never by zero.
  return static_cast<float>(display.getHorizontalPixels()) / static_cast<float>(display.getColumns());
}

float cellHeight() {
  const DisplayManager& display = DisplayManager::getInstance();
  return static_cast<float>(display.getVerticalPixels()) / static_cast<float>(display.getRows());
}

Vector spacesToPixels(Vector spaces) {
  const Vector pixels(spaces.getX() * cellWidth(), spaces.getY() * cellHeight());
  // Written only at log level 30, since this runs for each conversion.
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
  // CUSTOM and colours outside the list give opaque white, after a line in the log at level 5.
  return sf::Color::White;
}

}  // namespace zp

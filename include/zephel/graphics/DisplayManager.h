/// \class zp::DisplayManager
/// The one graphics window, seen as a grid of character cells, with the colour and
/// cell/pixel conversions. A singleton that owns the window and its drawing helpers.
/// The characters of a pass are collected; when the frame is shown, those that
/// changed since the last frame are drawn into an image of the window kept from
/// frame to frame, which then covers the window. Whatever draws straight into the
/// window calls flush() first, as getWindow() does: the characters so far go in
/// then, and the rest of the pass is drawn straight into the window too.
///
/// Positions are world positions in cells; the display takes off the corner
/// of the view, which the world manager sets whenever its view moves. In headless mode (configuration "headless")
/// there is no window and every drawing call returns -1 quietly, so the rest
/// of the engine runs unchanged. An object draws itself from its draw():
/// \code
/// int Hud::draw() {
///   zp::DisplayManager& display_manager = zp::DisplayManager::getInstance();
///   zp::Vector corner = zp::viewToWorld(zp::Vector(0, 0));  // the window's top-left cell
///   display_manager.drawText(corner, "Lives: 3", zp::ALIGN_LEFT, zp::YELLOW);
///   return display_manager.drawCharacter(getPosition(), '@', 255, 128, 0);  // any red, green, blue
/// }
/// \endcode
#pragma once

#include <memory>
#include <string>

#include <SFML/Graphics.hpp>

#include <zephel/core/Manager.h>
#include <zephel/core/Color.h>
#include <zephel/geometry/Vector.h>

namespace zp {

class CellBatch;
class CellCanvas;
class DisplayBackend;
class HeadlessDisplay;
class TerminalDisplay;
class WebDisplay;
class WindowDisplay;

/// What a cell of the last frame shown holds: its code point (0 where
/// nothing was drawn, and in the right half of a wide character), ink,
/// background (alpha 0 where the cell has none of its own), whether it is
/// bold, and whether it is the right half of a wide character.
struct ScreenCell {
  char32_t ch = 0;         ///< The code point; 0 for none.
  Rgba ink;                ///< The glyph's colour.
  Rgba paper;              ///< The cell's own background; alpha 0 for the window's.
  bool bold = false;       ///< Every character the engine draws is bold.
  bool wide_tail = false;  ///< The right half of the wide character to its left.
};

class DisplayManager : public Manager {
 public:
  /// The one instance, created at the first call and alive until the program exits.
  static DisplayManager& getInstance();
  /// Releases the window and the font.
  ~DisplayManager() override;

  /// Takes the window's size in pixels and cells from the configuration, opens
  /// the window (none in headless mode) and loads the font. 0 on success, also
  /// when already started ("DisplayManager::startUp(): Already started.").
  /// -1 on failure, with one of the lines:
  /// - "DisplayManager::startUp(): Error! Window of %d x %d pixels and %d x %d characters not valid."
  ///   (a side of 0 or less; headless, the old geometry is kept with a warning instead);
  /// - "DisplayManager::startUp(): Unable to allocate window!" (also when there is no X display);
  /// - "DisplayManager::startUp(): Unable to load font from file '%s'." when
  ///   neither the configured font nor the engine's default font (DejaVu Sans
  ///   Mono Bold, which the set-up installs) loads; when only the configured
  ///   one fails, start-up goes on in the default font with
  ///   "DisplayManager::startUp(): Warning! Unable to load font from file '%s'. Using '%s'."
  ///   or, for a bitmap font, with the reason it was refused:
  ///   "DisplayManager::startUp(): Warning! Unable to load font from file '%s': %s. Using '%s'.";
  /// - "DisplayManager::startUp(): Unable to allocate batch.",
  ///   "DisplayManager::startUp(): Unable to allocate rectangle." or
  ///   "DisplayManager::startUp(): Unable to allocate text." when memory runs out.
  ///
  /// A character size out of range is replaced, with
  /// "DisplayManager::startUp(): Warning! Character size %.2f out of range [1-%d]. Using %d.".
  ///
  /// A bitmap font (font_file naming a console font, a BDF font or a tileset
  /// image) sets the size of a cell: the window opens at the columns and rows
  /// configured times the font's glyph size in pixels, and the pixel sizes
  /// and cell conversions report that geometry. Its glyphs are drawn pixel
  /// for pixel, each filling its cell; a code point the font lacks is drawn
  /// as the font's replacement glyph, logged once with
  /// "DisplayManager::drawCharacter(): Warning! Font '%s' has no glyph for U+%04X. Drawing its replacement.".
  int startUp() override;
  /// Closes the window; the font stays loaded.
  void shutDown() override;

  /// Draws ch at a world position (cells): the cell's background, then the glyph
  /// in red r, green g, blue b. The cell joins the batch; it reaches the window
  /// at the next flush. 0 on success, -1 when nothing was drawn: headless or
  /// without a window (quietly), not started ("%s not started!" with
  /// "DisplayManager"), or out of memory
  /// ("DisplayManager::drawCharacter(): Error! Out of memory. Character not drawn.").
  /// A char is the code point of the same number (ISO 8859-1 above 127).
  int drawCharacter(Vector world_pos, char ch, unsigned char r, unsigned char g, unsigned char b);
  /// Draws ch at a world position in a named colour (white for CUSTOM and
  /// values outside the list); as the red, green and blue form otherwise.
  int drawCharacter(Vector world_pos, char ch, Color color);
  /// Draws the code point ch at a world position in ink (its alpha says how
  /// much of the cell's background shows through the glyph) on paper, the
  /// cell's own background (filling the whole cell, laid over the window's
  /// background by its alpha); the default paper, alpha 0, leaves the
  /// window's background. An East Asian wide character takes this cell and
  /// the next; at the screen's last column it shows as its background only.
  /// Results as the red, green and blue form.
  /// \code
  /// display_manager.drawCharacter(position, U'▓', zp::Rgba(200, 160, 40), zp::Rgba(40, 20, 0));
  /// \endcode
  int drawCharacter(Vector world_pos, char32_t ch, Rgba ink, Rgba paper = Rgba());
  /// The code point in a named colour, on the window's background.
  int drawCharacter(Vector world_pos, char32_t ch, Color color);
  /// Draws UTF-8 text along a row, a cell per character (two for a wide one),
  /// aligned on world_pos by the cells it takes. 0, or -1 when headless or not
  /// started ("%s not started!"); the single characters' results are not
  /// reported. Text that is not UTF-8 is not drawn: -1 with
  /// "DisplayManager::drawText(): Error! Text is not UTF-8 at byte %zu. Not drawn.".
  int drawText(Vector world_pos, std::string text, Alignment alignment, Color color);
  /// The same in any colours: ink, and paper under every cell it takes (alpha
  /// 0, the default, for the window's background).
  int drawText(Vector world_pos, const std::string& text, Alignment alignment, Rgba ink, Rgba paper = Rgba());
  /// Shows what was drawn since the last call. Characters that stand where
  /// they stood in the last frame, with the same look, are not drawn again;
  /// the next pass starts from a frame of nothing but the background all the
  /// same. 0, or -1 when headless, without a window, or not
  /// started ("%s not started!").
  int presentFrame();

  /// Brings the window up to the characters collected so far, and makes the
  /// rest of the pass draw its characters straight into the window. Whatever
  /// draws straight into the window (or clears it) calls flush() first, so that
  /// the order of everything drawn stays; drawing into the window without it,
  /// the next presentFrame covers that drawing. 0, or -1 when there is no
  /// window.
  int flush();

  /// Whether the display is a terminal (the configuration's display is
  /// "terminal" and start-up took the terminal over): characters then go to
  /// its cells, and there is no window.
  bool isTerminal() const;
  /// Draws a shape as the terminal's cells that it covers, filled with its
  /// colour (the window's shapes draw themselves).
  /// @return 0, or -1 when the display is not a terminal.
  int fillShape(const sf::Shape& shape);
  /// Follows a new size of the terminal: the screen, the columns and rows
  /// reported, and the world manager's view (its corner kept) take it. Logs
  /// the new size, and a warning when it is smaller than the configured
  /// columns and rows.
  /// @return 0, or -1 when the display is not a terminal.
  int updateTerminalSize();

  /// Follows a new size of the window in pixels (the window's input calls it
  /// when the player resizes the window). With window_resize "scale" the
  /// grid is scaled to fit (whole steps for bitmap glyphs) and centred; with
  /// "grow" the cells keep their size and the columns and rows become as
  /// many as fit, logged as "DisplayManager::updateWindowSize(): Window now
  /// %d x %d characters." and handed to the resize listener, so the view
  /// follows as it does for a terminal. 0, or -1 without a window.
  int updateWindowSize(int width, int height);
  /// Between full screen and the window as it was (Alt+Enter in the window),
  /// the grid laid out as for a new size. 0, or -1 without a window or when
  /// the window could not be made again (logged).
  int toggleFullscreen();
  /// Whether the window is full screen.
  bool isFullscreen() const;
  /// Has the next frame shown written to a PNG file (the screenshot key,
  /// F12 unless the configuration's screenshot_key says otherwise, calls
  /// it): path, or when empty the first of "screenshot-001.png" to
  /// "screenshot-999.png" that does not exist in the working directory. The
  /// frame's line is "DisplayManager::presentFrame(): Screenshot written to
  /// '%s'." or "DisplayManager::presentFrame(): Error! Unable to write
  /// screenshot '%s'.". 0, or -1 without a window.
  int takeScreenshot(const std::string& path = "");
  /// Window pixels per pixel of the game's size (getHorizontalPixels and
  /// getVerticalPixels): 1 unless the window is scaled (window_scale, the
  /// screen's density, a resize or full screen). A game's own SFML drawing
  /// into getWindow() is in window pixels.
  float getWindowScale() const;
  /// A position in the window's pixels (as SFML reports the mouse) in cells
  /// of the view, the letterbox and scale taken off.
  Vector windowToSpaces(Vector window_pixel) const;

  /// Where the view's top-left corner stands in the world, in cells: taken off
  /// every position drawn. The world manager sets it whenever its view moves;
  /// (0, 0) until then.
  void setViewCorner(Vector new_view_corner);
  /// The view's corner that drawing takes off positions.
  Vector getViewCorner() const;
  /// A function called with the new columns and rows whenever the terminal's
  /// size changes (the world manager's, which lets the view take them); null
  /// for none.
  void setResizeListener(void (*listener)(int columns, int rows));

  /// The window's background colour, from the configuration's
  /// window_background_color at start-up (a name or "#rrggbb"); black before.
  Rgba getBackgroundColor() const;
  /// Changes the background colour while the game runs (the game manager
  /// does when the configuration is reloaded): the cells without a
  /// background of their own show it from the next frame, in the window and
  /// in the terminal. Its alpha is ignored: a background is opaque.
  void setBackgroundColor(Rgba new_background);

  /// Window width in pixels, as taken at start-up (with a bitmap font, the
  /// columns times its glyph width).
  int getHorizontalPixels() const;
  /// Window height in pixels, as taken at start-up (with a bitmap font, the
  /// rows times its glyph height).
  int getVerticalPixels() const;
  /// Window width in cells, as taken at start-up.
  int getColumns() const;
  /// Window height in cells, as taken at start-up.
  int getRows() const;
  /// The window, for a game that draws into it what the engine does not
  /// (SFML shapes, sprites, text); null before start-up, in headless mode and
  /// after shut-down. Handing it out counts as drawing into it, as flush()
  /// does: the characters so far go in first, the rest of the pass is drawn
  /// on top, and the next frame is drawn whole again where the game's drawing
  /// went, so that nothing it drew stays behind.
  sf::RenderWindow* getWindow();
  /// The window, to read its events, size and focus or set its view, without
  /// drawing into it: unlike getWindow(), the frames kept are left alone.
  /// Null as for getWindow().
  sf::RenderWindow* peekWindow() const;
  /// The TrueType font of every glyph; empty until start-up loads it. A
  /// bitmap font, drawn instead, leaves it as it was.
  const sf::Font& getFont() const;
  /// The characters collected since the last flush, for the engine's own tests
  /// and benchmarks to draw elsewhere (its class is not installed). Null until
  /// the display first starts with a window.
  CellBatch* getCellBatch() const;
  /// The last frame's characters as the window was drawn with them, for the
  /// engine's own tests and benchmarks (its class is not installed). Null
  /// until the display first starts with a window, and after shut-down.
  CellCanvas* getCellCanvas() const;
  /// What cell (x, y) of the screen held in the last frame shown, for a
  /// game's own tests of its screens without a window: true with the cell
  /// when the display is headless or web (both keep every frame's cells) and the
  /// cell is on the screen, false otherwise.
  /// \code
  /// zp::ScreenCell cell;
  /// if (display_manager.getScreenCell(10, 3, cell) && cell.ch == U'@') { /* the hero is there */ }
  /// \endcode
  bool getScreenCell(int x, int y, ScreenCell& cell) const;
  /// Where the game is shown, chosen at start-up (a window, a terminal, or
  /// headless, which keeps the cells of each frame), for the engine's own
  /// tests and tools (its classes are not installed). Null while stopped.
  DisplayBackend* getBackend() const;
  /// Whether what is drawn reaches a screen (a window or a terminal): false
  /// headless and while stopped.
  bool hasScreen() const;
  /// Draws a shape (in pixels) over what was drawn so far: into the window,
  /// or as the terminal's cells it covers. 0, or -1 when there is no screen.
  int drawShape(const sf::Shape& shape);

 private:
  DisplayManager();

  sf::Font font;
  int window_horizontal_pixels;
  int window_vertical_pixels;
  int window_horizontal_chars;
  int window_vertical_chars;
  // The places to show the game, each made at the first start-up that needs
  // it and kept (the window's batch keeps its memory from one start-up to the
  // next); p_backend is the one chosen at start-up, null while stopped.
  std::unique_ptr<WindowDisplay> p_window_display;
  std::unique_ptr<TerminalDisplay> p_terminal;
  std::unique_ptr<HeadlessDisplay> p_headless;
  std::unique_ptr<WebDisplay> p_web;
  DisplayBackend* p_backend;
  Vector view_corner;
  void (*p_resize_listener)(int columns, int rows);
  Rgba background;

  // Takes the columns and rows of a window grown by whole cells, and has the
  // view follow.
  void followGrownWindow(int columns, int rows);
  // Draws a code point whose colours are settled, once started.
  int drawCode(Vector world_pos, char32_t ch, sf::Color ink, Rgba paper);
  // Draws decoded text whose colours are settled, once started.
  int drawCodes(Vector world_pos, const std::string& text, Alignment alignment, sf::Color ink, Rgba paper);

  // Opens the terminal and takes its size as the screen's. 0, or -1 with a log line.
  int startTerminal();
  // Opens the window. 0, or -1 with a log line.
  int startWindow();
  // Serves the game to browser pages. 0, or -1 with a log line.
  int startWeb();
  // The terminal's columns and rows as the screen's, cells keeping the
  // configured size in pixels.
  void takeTerminalSize();
};

/// Pixels per cell horizontally, from the display's copy of the window geometry.
float cellWidth();
/// Pixels per cell vertically, from the display's copy of the window geometry.
float cellHeight();
/// A position or size in cells as pixels.
Vector spacesToPixels(Vector spaces);
/// A position or size in pixels as cells.
Vector pixelsToSpaces(Vector pixels);
/// Writes the colour's red, green and blue; CUSTOM and unsupported values write
/// nothing (the latter with the level-5 line "colorToRGB(): Color %d not supported.").
void colorToRGB(Color color, unsigned char& r, unsigned char& g, unsigned char& b);
/// The colour as SFML's; white for CUSTOM and unsupported values (with the
/// level-5 lines "colorToSFML(): Color is CUSTOM." and "colorToSFML(): Color %d not supported.").
sf::Color colorToSFML(Color color);

}  // namespace zp

// The game shown in an SFML window: each pass's characters are collected in a
// batch, and a frame draws only the tiles whose cells changed into an image of
// the window kept from frame to frame (the canvas). The display manager owns
// one, kept from one start-up to the next so that the batch's memory stays.
// Internal to the engine.
#pragma once

#include <memory>
#include <string>

#include <SFML/Graphics.hpp>

#include "graphics/DisplayBackend.h"

namespace zp {

class BitmapFont;
class CellBatch;
class CellCanvas;
class FontCoverage;
class Config;

class WindowDisplay : public DisplayBackend {
 public:
  WindowDisplay();
  ~WindowDisplay() override;

  /// Opens a window of columns x rows cells and loads the configured font.
  /// A TrueType font goes into font (or the default font, with a warning),
  /// and the game takes the size in pixels given. A bitmap font (PSF, BDF
  /// or a tileset image: see BitmapFont) sets the cell size instead, its
  /// glyph size, and pixels_wide and pixels_high are set to the game's size
  /// before the window opens; one that does not load is replaced by the
  /// default TrueType font with a warning giving the reason. The window is
  /// the game's size times the configured scale (whole steps for a bitmap
  /// font). 0, or -1 with one of the lines DisplayManager::startUp lists; a
  /// window opened before a later failure stays open.
  int open(const Config& config, int columns, int rows, int& pixels_wide, int& pixels_high, sf::Font& font);

  int drawCharacter(Vector view_position, char32_t ch, sf::Color ink, sf::Color paper) override;
  void drawShape(const sf::Shape& shape) override;
  int present() override;
  int flush() override;
  sf::RenderWindow* getWindow() const override;
  void setBackground(sf::Color new_background) override;
  /// Whether the window is open.
  bool showsDrawing() const override;
  void close() override;

  /// Follows a new size of the window in pixels, after the player resized it
  /// or it went to or from full screen. With "scale" the grid of cells is
  /// scaled to fit and centred, letterboxed; with "grow" the cells keep their
  /// size and as many whole ones as fit are shown from the top-left, given
  /// back in columns and rows. True when the number of cells changed.
  bool resize(int width, int height, int& columns, int& rows);
  /// Between full screen (the desktop's size, the grid scaled or grown as
  /// for a resize) and the window as it was. 0, or -1 when the window could
  /// not be made (the old one is then kept where possible).
  int toggleFullscreen(int& columns, int& rows);
  /// Whether the window is full screen.
  bool isFullscreen() const;
  /// Has the next frame shown written to a PNG file at path.
  void requestScreenshot(const std::string& path);
  /// Window pixels per pixel of the game's own size: 1 unless the window is
  /// scaled.
  float getScale() const;
  /// A position in window pixels as a position in the game's pixels (taking
  /// off the letterbox and the scale).
  Vector windowToGame(Vector window_pixel) const;

  /// The characters collected since the last flush; null before the first open.
  CellBatch* getCellBatch() const;
  /// The last frame's characters as the window was drawn with them; null
  /// before the first open and after close.
  CellCanvas* getCellCanvas() const;

 private:
  // Makes or remakes the window: size in pixels and SFML style bits. False
  // when it could not be made.
  bool makeWindow(unsigned int width, unsigned int height, sf::Uint32 style);
  // Lays the grid out for a window of this size: the scale and letterbox of
  // "scale", and the batch's look at that scale.
  void layOut(int width, int height);
  // The cells' rectangle and glyph size at the current scale.
  void applyLook();
  // Writes the frame in the window's back buffer to the requested file.
  void writeScreenshot();

  // Draws the characters collected since the last frame into the window: the
  // changed ones through the canvas, all of them when there is none or it
  // cannot keep this frame.
  void drawFrame();
  // Loads the bitmap font at path and makes its atlas a texture; false with
  // the reason, the bitmap look then off.
  bool loadBitmapFont(const std::string& path, const std::string& map_path, std::string& reason);

  std::unique_ptr<sf::RenderWindow> p_window;
  std::unique_ptr<sf::RectangleShape> p_cell_rectangle;
  sf::Color background;
  std::unique_ptr<sf::Text> p_cell_text;
  // The bitmap font and its glyphs as a texture, while the look is a bitmap
  // font's; both null otherwise.
  std::unique_ptr<BitmapFont> p_bitmap_font;
  std::unique_ptr<sf::Texture> p_atlas;
  // Drawn with the text and the rectangle above; kept from one opening to the
  // next, so that its memory, once grown, stays.
  std::unique_ptr<CellBatch> p_batch;
  // Which code points the loaded font has; null when FreeType could not read
  // it, or before the first opening.
  std::unique_ptr<FontCoverage> p_coverage;
  // The last frame's characters, made at opening; null when the window is
  // drawn the plain way, every character every frame.
  std::unique_ptr<CellCanvas> p_canvas;
  // True while the window holds nothing but the background.
  bool window_clear;
  // True from the first flush of a pass to its present: the pass draws
  // straight into the window.
  bool frame_direct;
  // The game's size in pixels and its cells' size, as configured; the window
  // shows them scale times as large, offset from its top-left corner.
  int game_width, game_height;
  float cell_width, cell_height;
  float scale;
  sf::Vector2f offset;
  float font_scale;
  // Whether the scale keeps to whole steps (bitmap glyphs), and whether a
  // new size grows the grid rather than scaling it.
  bool integer_scale;
  bool grow;
  // What the window was opened with, to go back from full screen.
  std::string title;
  bool show_mouse;
  sf::Uint32 windowed_style;
  sf::Vector2u windowed_size;
  bool fullscreen;
  std::string screenshot_path;
};

}  // namespace zp

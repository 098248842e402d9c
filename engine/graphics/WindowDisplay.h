// The game shown in an SFML window: each pass's characters are collected in a
// batch, and a frame draws only the tiles whose cells changed into an image of
// the window kept from frame to frame (the canvas). The display manager owns
// one, kept from one start-up to the next so that the batch's memory stays.
// Internal to the engine.
#pragma once

#include <memory>

#include <SFML/Graphics.hpp>

#include "graphics/DisplayBackend.h"

namespace zp {

class CellBatch;
class CellCanvas;
class Config;

class WindowDisplay : public DisplayBackend {
 public:
  WindowDisplay();
  ~WindowDisplay() override;

  /// Opens a window of the size in pixels, with cells of the size given, and
  /// loads the configured font into font (or the default font, with a
  /// warning). 0, or -1 with one of the lines DisplayManager::startUp lists;
  /// a window opened before a later failure stays open.
  int open(const Config& config, int pixels_wide, int pixels_high, float cell_width, float cell_height, sf::Font& font);

  int drawCharacter(Vector view_position, char32_t ch, sf::Color ink, sf::Color paper) override;
  void drawShape(const sf::Shape& shape) override;
  int present() override;
  int flush() override;
  sf::RenderWindow* getWindow() const override;
  /// Whether the window is open.
  bool showsDrawing() const override;
  void close() override;

  /// The characters collected since the last flush; null before the first open.
  CellBatch* getCellBatch() const;
  /// The last frame's characters as the window was drawn with them; null
  /// before the first open and after close.
  CellCanvas* getCellCanvas() const;

 private:
  // Draws the characters collected since the last frame into the window: the
  // changed ones through the canvas, all of them when there is none or it
  // cannot keep this frame.
  void drawFrame();

  std::unique_ptr<sf::RenderWindow> p_window;
  std::unique_ptr<sf::RectangleShape> p_cell_rectangle;
  sf::Color background;
  std::unique_ptr<sf::Text> p_cell_text;
  // Drawn with the text and the rectangle above; kept from one opening to the
  // next, so that its memory, once grown, stays.
  std::unique_ptr<CellBatch> p_batch;
  // The last frame's characters, made at opening; null when the window is
  // drawn the plain way, every character every frame.
  std::unique_ptr<CellCanvas> p_canvas;
  // True while the window holds nothing but the background.
  bool window_clear;
  // True from the first flush of a pass to its present: the pass draws
  // straight into the window.
  bool frame_direct;
};

}  // namespace zp

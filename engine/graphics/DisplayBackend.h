// Where the game is shown: a window, a terminal, or nowhere (headless). The
// display manager picks one at start-up and then only calls it; each place
// to show a game is one class behind this interface. Internal to the engine.
#pragma once

#include <SFML/Graphics.hpp>

#include <zephel/geometry/Vector.h>

namespace zp {

class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;

  /// Draws the code point ch at a position of the view (cells) in ink, on
  /// paper: the cell's own background, opaque, or alpha 0 for the screen's
  /// background. A wide character (columnsOf 2) takes this cell and the next;
  /// one whose second cell falls off the screen's last column shows as its
  /// background only. 0, or -1 when nothing reached a screen.
  virtual int drawCharacter(Vector view_position, char32_t ch, sf::Color ink, sf::Color paper) = 0;
  /// Draws a shape (in the window's pixels) over what was drawn so far.
  virtual void drawShape(const sf::Shape& shape) = 0;
  /// Shows what was drawn since the last frame and starts the next one.
  /// 0, or -1 when there is no screen.
  virtual int present() = 0;
  /// Whatever draws straight into the window calls this first (see
  /// DisplayManager::flush). 0, or -1 when there is no window.
  virtual int flush() { return -1; }
  /// The window; null where there is none.
  virtual sf::RenderWindow* getWindow() const { return nullptr; }
  /// Whether the screen is a terminal.
  virtual bool isTerminal() const { return false; }
  /// Whether what is drawn reaches a screen: text drawing reports -1 where it
  /// does not.
  virtual bool showsDrawing() const { return true; }
  /// Takes a new background colour (opaque) for the cells without one of
  /// their own; the next frame shows it everywhere.
  virtual void setBackground(sf::Color) {}
  /// Follows a new size of the terminal; true when the size changed.
  virtual bool updateSize() { return false; }
  /// Gives the screen back (closes the window, the terminal).
  virtual void close() = 0;
};

}  // namespace zp

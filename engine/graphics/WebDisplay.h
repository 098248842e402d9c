// The game shown in browser pages: the cells of each frame are kept (as
// headless) and sent to every page connected to the game's web server, the
// whole screen first and then only the cells that changed. A page that falls
// behind is sent the latest screen when it is ready again, never a queue of
// old frames. Sounds and music the game plays are played by the pages too.
// The display manager owns one. Internal to the engine.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "graphics/DisplayBackend.h"
#include "graphics/HeadlessDisplay.h"
#include "net/WebServer.h"

namespace zp {

class Config;

class WebDisplay : public DisplayBackend {
 public:
  /// What a page needs to lay out the screen, sent to it when it connects.
  struct Layout {
    int columns = 80;
    int rows = 24;
    float cell_width = 12.8f;
    float cell_height = 32.0f;
    std::string title;
  };

  WebDisplay();
  ~WebDisplay() override;

  /// Starts serving the page on the configuration's web_port and web_bind,
  /// the font file given (a TrueType or OpenType font; another kind serves
  /// the default font) and the cells of the layout. 0, or -1 with a log line.
  int open(const Config& config, const Layout& layout, sf::Color background, const std::string& font_file);

  /// Keeps ch in its cell, as headless. 0, or -1 off the screen.
  int drawCharacter(Vector view_position, char32_t ch, sf::Color ink, sf::Color paper) override;
  /// Shapes are not shown in pages.
  void drawShape(const sf::Shape& shape) override;
  /// The cells drawn become the frame shown; the pages are sent what they
  /// have not seen. Always 0.
  int present() override;
  void setBackground(sf::Color color) override;
  void close() override;

  /// The cell at column x, row y of the last frame presented.
  HeadlessDisplay::Cell getCell(int x, int y) const;
  int getColumns() const;
  int getRows() const;
  /// The server, for the web input to read what pages sent.
  WebServer& getServer();
  /// The address the game is served at (with the token when one is asked).
  std::string getAddress() const;

  /// A frame message: every cell (whole), or those whose flag in changed is
  /// set. Kind 1; columns and rows (u16); the background (r, g, b); then
  /// runs of changed cells: first index (u32), count (u16) and 10 bytes a
  /// cell (code point in 3 bytes, flags: 1 the right half of a wide
  /// character, 2 a background of its own; ink r, g, b; paper r, g, b). All
  /// little-endian. Empty when no cell is to be sent.
  static std::string encodeFrame(const std::vector<HeadlessDisplay::Cell>& cells, int columns, int rows,
                                 sf::Color background, const std::vector<uint8_t>& changed, bool whole);

 private:
  struct Page {
    std::vector<uint8_t> changed;
    bool whole = true;
    bool any = true;
  };
  HeadlessDisplay grid;
  std::vector<HeadlessDisplay::Cell> previous;
  std::vector<uint8_t> changed;
  std::map<unsigned, Page> pages;
  WebServer server;
  Layout layout;
  sf::Color background;
  std::string token;
  std::string address;
  // The message of the music playing, for pages that connect while it does.
  std::string music;
  bool opened;

  // Sends the hello (a new page) or the news that it plays now.
  void onRole(unsigned page, bool player, bool hello);
  // Marks every cell of every page to be sent.
  void markAll();
};

}  // namespace zp

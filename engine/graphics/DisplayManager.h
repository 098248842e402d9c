// The one graphics window, seen as a grid of character cells, with the colour and
// cell/pixel conversions. A singleton that owns the window and its drawing helpers.
// The characters of a pass are collected and drawn in one call when the frame is
// shown, or earlier when something else draws straight into the window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <SFML/Graphics.hpp>

#include <zephel/graphics/Color.h>
#include <zephel/core/Manager.h>
#include <zephel/world/Vector.h>

namespace zp {

class DisplayManager : public Manager {
 public:
  static DisplayManager& getInstance();
  ~DisplayManager() override;

  // Opens the window (none in headless mode) and loads the font. 0 on success,
  // also when already started; -1 with a log line on failure.
  int startUp() override;
  // Closes the window; the font stays loaded.
  void shutDown() override;

  // One character waiting to be drawn: its glyph's origin in window pixels, the
  // character and its ink. Its background is the window's background colour.
  struct Cell {
    float x;
    float y;
    char ch;
    sf::Color ink;
  };

  // Draws ch at a world position (cells): the cell's background, then the glyph.
  // The cell joins the batch; it reaches the window at the next flush.
  // 0 on success, -1 when nothing was drawn.
  int drawCharacter(Vector world_pos, char ch, unsigned char r, unsigned char g,
                    unsigned char b);
  int drawCharacter(Vector world_pos, char ch, Color color);
  // One character per cell along a row, aligned on world_pos.
  int drawText(Vector world_pos, std::string text, Alignment alignment, Color color);
  // Shows what was drawn since the last call and clears the back buffer.
  int presentFrame();

  // Draws the batch into the window (or into target) in one call and empties
  // it. Whatever draws straight into the window (or clears it) calls flush()
  // first, so that the order of everything drawn stays. target_clear promises
  // that the target holds nothing but the background colour since it was
  // last cleared: backgrounds are then drawn only where earlier glyphs of the
  // batch inked the target, which leaves the same pixels at a fraction of the
  // fill. 0, or -1 when there is no window.
  int flush();
  int flush(sf::RenderTarget& target, bool target_clear = false);
  // The cells collected since the last flush, in drawing order.
  const std::vector<Cell>& getBatch() const;
  // Forgets the collected cells without drawing them.
  void clearBatch();

  int getHorizontalPixels() const;
  int getVerticalPixels() const;
  int getColumns() const;
  int getRows() const;
  // Null before start-up, in headless mode and after shut-down.
  sf::RenderWindow* getWindow() const;
  // The font of every glyph; empty until start-up loads it.
  const sf::Font& getFont() const;

 private:
  DisplayManager();

  // Where one character's glyph quad lies relative to its cell's glyph origin,
  // and where the font's page holds the glyph, as a one-character sf::Text of
  // the cell text's style and size would place it.
  struct GlyphQuad {
    bool loaded;
    bool has_ink;
    float left, top, right, bottom;
    float u1, v1, u2, v2;
  };
  const GlyphQuad& glyphQuad(char ch);
  struct Placement;
  // The most vertices cellVertices writes for one cell: up to three pieces of
  // background and a glyph, two triangles each.
  static constexpr int MAX_CELL_VERTICES = 24;
  // The background of a cell and its glyph quad; the number of vertices
  // written (0 to MAX_CELL_VERTICES).
  int cellVertices(const Cell& cell, const Placement& placement, sf::Vertex* p_out);

  // The pixels each glyph of the batch may have inked on a clear target, filed
  // by 32 x 32 pixel tiles, so that a background is drawn only over them.
  struct InkBox {
    int left, top, right, bottom;  // pixel edges: [left, right) x [top, bottom)
    int seen_by;                   // the last cell that met it, against duplicates
  };
  struct InkLink {
    int box;
    int next;
  };
  static void pixelsCovered(float low, float high, int size, int& first, int& end);
  // Whether backgrounds may be trimmed on this target; resets the record.
  bool startInk(const sf::RenderTarget& target);
  // Files a glyph's quad (target pixels); false when it covers no pixel of
  // the target and need not be drawn.
  bool addInk(float left, float top, float right, float bottom);
  // The pieces of a background that cover earlier ink; -1 when the whole
  // background is to be drawn.
  int paperVertices(const Cell& cell, const Placement& placement, float left, float top,
                    float right, float bottom, sf::Vertex* p_out);

  sf::Font font;
  std::unique_ptr<sf::RenderWindow> p_window;
  int window_horizontal_pixels;
  int window_vertical_pixels;
  int window_horizontal_chars;
  int window_vertical_chars;
  std::unique_ptr<sf::RectangleShape> p_cell_rectangle;
  sf::Color background;
  std::unique_ptr<sf::Text> p_cell_text;
  // Both kept from frame to frame, so that a pass allocates nothing once warm.
  std::vector<Cell> batch;
  std::vector<sf::Vertex> batch_vertices;
  GlyphQuad glyph_quads[256];
  // True from clearing the window in presentFrame until the next flush.
  bool window_clear;
  // The ink record of the flush under way; off when backgrounds are drawn whole.
  bool ink_on;
  int ink_width, ink_height;
  int ink_columns, ink_rows;
  std::vector<InkBox> ink_boxes;
  std::vector<int> ink_tiles;  // first link of each tile, -1 for none
  std::vector<InkLink> ink_links;
  int ink_cell;
};

// Pixels per cell, from the display's copy of the window geometry.
float cellWidth();
float cellHeight();
Vector spacesToPixels(Vector spaces);
Vector pixelsToSpaces(Vector pixels);
// Writes the colour's red, green and blue; CUSTOM and unsupported values write
// nothing.
void colorToRGB(Color color, unsigned char& r, unsigned char& g, unsigned char& b);
// White for CUSTOM and unsupported values.
sf::Color colorToSFML(Color color);

}  // namespace zp

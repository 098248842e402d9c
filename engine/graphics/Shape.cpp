#include <zephel/graphics/Shape.h>

#include <cmath>

#include <SFML/Graphics.hpp>

#include <zephel/core/Config.h>
#include <zephel/core/LogManager.h>
#include <zephel/graphics/DisplayManager.h>

namespace zp {

namespace {

// Every shape is drawn with this one figure, so a draw allocates nothing.
sf::CircleShape& sharedCircle() {
  static sf::CircleShape circle(0.0f, 30);
  return circle;
}

}  // namespace

Shape::Shape() : color(WHITE), r(255), g(255), b(255), type(SHAPE_CIRCLE), size(0.0f), opacity(255) {
  // As large as a glyph: the font scale times the smaller cell side in whole pixels.
  const float cell_w = cellWidth();
  const float cell_h = cellHeight();
  const float smaller = cell_w < cell_h ? cell_w : cell_h;
  // Truncated as a float: a cell of a huge window is wider than an int.
  const float whole = std::trunc(smaller);
  size = Config::getInstance().getFontScale() * whole;
  if (!std::isfinite(size)) {
    // A font scale that is no number, or too large for a float: as large as the cell.
    LogManager::getInstance().writeLog("Shape::Shape(): Warning! Size %f is not a finite number. Using %.0f.", size,
                                       whole);
    size = whole;
  }
}

void Shape::setType(ShapeType new_type) {
  if (new_type < SHAPE_NONE || new_type > SHAPE_TRIANGLE) {
    LogManager::getInstance().writeLog("Shape::setType(): Unknown shape type %d. Ignoring.",
                                       static_cast<int>(new_type));
    return;
  }
  type = new_type;
}

ShapeType Shape::getType() const { return type; }

void Shape::setSize(float new_size) {
  // The drawing turns the size into a point count and pixel positions.
  if (!std::isfinite(new_size)) {
    LogManager::getInstance().writeLog("Shape::setSize(): Warning! Size %f is not a finite number. Ignored.", new_size);
    return;
  }
  size = new_size;
}

float Shape::getSize() const { return size; }

void Shape::setColor(Color new_color) { color = new_color; }

Color Shape::getColor() const { return color; }

void Shape::setOpacity(unsigned char new_opacity) { opacity = new_opacity; }

unsigned char Shape::getOpacity() const { return opacity; }

void Shape::setRGB(unsigned char new_r, unsigned char new_g, unsigned char new_b) {
  r = new_r;
  g = new_g;
  b = new_b;
}

void Shape::getRGB(unsigned char& r_out, unsigned char& g_out, unsigned char& b_out) const {
  r_out = r;
  g_out = g;
  b_out = b;
}

void Shape::draw(Vector position) {
  DisplayManager& display_manager = DisplayManager::getInstance();
  if (!display_manager.hasScreen()) {
    LogManager::getInstance().writeLog(5, "Shape::draw(): DisplayManager window not defined.");
    return;
  }
  const Vector pixel = spacesToPixels(position - DisplayManager::getInstance().getViewCorner());
  sf::CircleShape& circle = sharedCircle();

  if (color != CUSTOM) {
    colorToRGB(color, r, g, b);
  }
  circle.setFillColor(sf::Color(r, g, b, opacity));

  const float font_scale = Config::getInstance().getFontScale();
  switch (type) {
    case SHAPE_CIRCLE: {
      // Few points for small circles, never more than ten.
      const int points = size < 3.0f ? 3 : (size > 10.0f ? 10 : static_cast<int>(size));
      circle.setPointCount(static_cast<size_t>(points));
      circle.setRadius(size);
      // A square before this one leaves its turn on the shared figure; undo it.
      circle.setRotation(0.0f);
      circle.setPosition(pixel.getX() - size * 0.5f, pixel.getY() - size * 0.5f);
      break;
    }
    case SHAPE_SQUARE:
      circle.setPointCount(4);
      circle.setRadius(size / font_scale);
      circle.setRotation(45.0f);
      circle.setPosition(pixel.getX() + size * 0.5f, pixel.getY() - size / 1.75f);
      break;
    case SHAPE_TRIANGLE:
      circle.setPointCount(3);
      circle.setRadius(size * 0.5f);
      circle.setRotation(0.0f);
      circle.setPosition(pixel.getX() - size * 0.5f, pixel.getY() - size * 0.5f);
      break;
    default:
      return;
  }
  LogManager::getInstance().writeLog(20, "Shape::draw(): Drawing at (%.2f, %.2f)", pixel.getX(), pixel.getY());
  display_manager.drawShape(circle);
}

}  // namespace zp

#include <zephel/graphics/Frame.h>

#include <utility>

#include <zephel/core/LogManager.h>
#include <zephel/graphics/DisplayManager.h>

namespace zp {

Frame::Frame() : width(0), height(0), data() {}

Frame::Frame(int new_width, int new_height, std::string frame_str)
    : width(new_width), height(new_height), data(std::move(frame_str)) {
  // Drawing indexes data by row and column, so a short frame would read past
  // its end; refuse it here, once, instead.
  const long long needed = static_cast<long long>(width) * height;
  if (width < 0 || height < 0 || static_cast<long long>(data.size()) < needed) {
    LogManager::getInstance().writeLog(
        "Frame::Frame(): Error! %d characters given for a %d x %d frame. Frame left empty.",
        static_cast<int>(data.size()), width, height);
    width = 0;
    height = 0;
    data.clear();
  }
}

int Frame::getWidth() const { return width; }

int Frame::getHeight() const { return height; }

std::string Frame::getData() const { return data; }

int Frame::draw(Vector position, Color color, char transparency) const {
  if (data.empty()) {
    return 0;
  }
  // Centred: with an even side the position falls between the two middle cells.
  const float hx = static_cast<float>(width - 1) * 0.5f;
  const float hy = static_cast<float>(height - 1) * 0.5f;
  DisplayManager& display = DisplayManager::getInstance();
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      const char c = data[static_cast<size_t>(y) * width + x];
      if (transparency != 0 && c == transparency) {
        continue;
      }
      const Vector cell((position.getX() + x) - hx, (position.getY() + y) - hy);
      if (display.drawCharacter(cell, c, color) != 0) {
        return -1;
      }
    }
  }
  return 0;
}

}  // namespace zp

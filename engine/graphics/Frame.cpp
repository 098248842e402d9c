#include <zephel/graphics/Frame.h>

#include <new>
#include <utility>

#include <zephel/core/LogManager.h>
#include <zephel/core/utf8.h>
#include <zephel/graphics/DisplayManager.h>

namespace zp {

namespace {

// Under the right half of a wide character; no code point is this large.
constexpr char32_t WIDE_TAIL = 0xFFFFFFFF;

}  // namespace

Frame::Frame() : width(0), height(0), data(), cells(), inks(), papers() {}

Frame::Frame(int new_width, int new_height, std::string frame_str)
    : width(new_width), height(new_height), data(std::move(frame_str)), cells(), inks(), papers() {
  // Drawing indexes the cells by row and column, so a short frame would read
  // past its end; refuse it here, once, instead.
  const long long needed = static_cast<long long>(width) * height;
  if (width < 0 || height < 0 || static_cast<long long>(data.size()) < needed) {
    LogManager::getInstance().writeLog(
        "Frame::Frame(): Error! %d characters given for a %d x %d frame. Frame left empty.",
        static_cast<int>(data.size()), width, height);
    clear();
    return;
  }
  try {
    cells.reserve(static_cast<size_t>(needed));
    for (long long i = 0; i < needed; i++) cells.push_back(static_cast<unsigned char>(data[static_cast<size_t>(i)]));
  } catch (const std::bad_alloc&) {
    LogManager::getInstance().writeLog("Frame::Frame(): Error! Out of memory. Frame left empty.");
    clear();
  }
}

Frame::Frame(int new_width, int new_height, const std::u32string& code_points, std::vector<Rgba> new_inks,
             std::vector<Rgba> new_papers)
    : width(new_width), height(new_height), data(), cells(), inks(std::move(new_inks)), papers(std::move(new_papers)) {
  const long long needed = static_cast<long long>(width) * height;
  auto fits = [&]() {
    // Every code point takes a cell at least: more than there are cannot fit,
    // and are refused before any room is taken for them.
    if (width < 0 || height < 0 || static_cast<long long>(code_points.size()) > needed) return false;
    if (!inks.empty() && static_cast<long long>(inks.size()) != needed) return false;
    if (!papers.empty() && static_cast<long long>(papers.size()) != needed) return false;
    cells.reserve(static_cast<size_t>(needed));
    int column = 0;
    for (char32_t code_point : code_points) {
      if (code_point > 0x10FFFF) return false;
      const int columns = columnsOf(code_point);
      if (columns > width - column) return false;
      cells.push_back(code_point);
      if (columns == 2) cells.push_back(WIDE_TAIL);
      column += columns;
      if (column == width) column = 0;
    }
    return static_cast<long long>(cells.size()) == needed;
  };
  try {
    if (!fits()) {
      LogManager::getInstance().writeLog(
          "Frame::Frame(): Error! Code points and colours do not fill a %d x %d frame. Frame left empty.", width,
          height);
      clear();
      return;
    }
    data = encodeUtf8(code_points);
  } catch (const std::bad_alloc&) {
    LogManager::getInstance().writeLog("Frame::Frame(): Error! Out of memory. Frame left empty.");
    clear();
  }
}

void Frame::clear() {
  width = 0;
  height = 0;
  data.clear();
  cells.clear();
  inks.clear();
  papers.clear();
}

int Frame::getWidth() const { return width; }

int Frame::getHeight() const { return height; }

std::string Frame::getData() const { return data; }

char32_t Frame::getCharacter(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const char32_t c = cells[static_cast<size_t>(y) * width + x];
  return c == WIDE_TAIL ? 0 : c;
}

Rgba Frame::getInk(int x, int y) const {
  if (inks.empty() || x < 0 || y < 0 || x >= width || y >= height) return Rgba();
  return inks[static_cast<size_t>(y) * width + x];
}

Rgba Frame::getPaper(int x, int y) const {
  if (papers.empty() || x < 0 || y < 0 || x >= width || y >= height) return Rgba();
  return papers[static_cast<size_t>(y) * width + x];
}

int Frame::draw(Vector position, Color color, char32_t transparency) const {
  return drawIn(position, color, Rgba(color), transparency);
}

int Frame::draw(Vector position, Rgba color, char32_t transparency) const {
  return drawIn(position, CUSTOM, color, transparency);
}

int Frame::drawIn(Vector position, Color color, Rgba color_ink, char32_t transparency) const {
  if (cells.empty()) {
    return 0;
  }
  // A char above 127 passed where char is signed arrives sign-extended: it
  // stands for its byte, as a byte frame holds it.
  if (transparency >= 0xFFFFFF80) transparency &= 0xFF;
  // Centred: with an even side the position falls between the two middle cells.
  const float hx = static_cast<float>(width - 1) * 0.5f;
  const float hy = static_cast<float>(height - 1) * 0.5f;
  DisplayManager& display = DisplayManager::getInstance();
  int result = 0;
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      const size_t i = static_cast<size_t>(y) * width + x;
      const char32_t c = cells[i];
      if (c == WIDE_TAIL || (transparency != 0 && c == transparency)) {
        continue;
      }
      const Vector cell((position.getX() + x) - hx, (position.getY() + y) - hy);
      const Rgba ink = inks.empty() ? Rgba() : inks[i];
      const Rgba paper = papers.empty() ? Rgba() : papers[i];
      const int drawn = ink.isNone() && paper.isNone() && color != CUSTOM
                            ? display.drawCharacter(cell, c, color)
                            : display.drawCharacter(cell, c, ink.isNone() ? color_ink : ink, paper);
      if (drawn != 0) {
        result = -1;
        // Before start-up nothing can be drawn, and the first cell said so.
        if (!display.isStarted()) return -1;
      }
    }
  }
  return result;
}

}  // namespace zp

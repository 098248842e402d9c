/*
 * Draws three framed panels on the top three rows from the values the setters store: fails at the
 * left margin, score centred, and time left right-aligned three columns from the edge. Each frame
 * is makeBorder of its text's length, so a border stretches as its number grows. The static
 * helpers format the time and pick the colours; they hold no state.
 */
#include "HUD.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <zephel/graphics/DisplayManager.h>

std::string makeBorder(int n) {
  if (n <= 2) return "><";
  // For n = 5 this gives ">---<", as wide as a five-character text.
  return ">" + std::string(static_cast<size_t>(n - 2), '-') + "<";
}

HUD::HUD() : fails(0), score(0), time_left(0) {}

HUD::~HUD() = default;

std::string HUD::timeText(float time_left) {
  // The first call only measures: with a null buffer and size 0 it returns the length the text
  // would have.
  int length = std::snprintf(nullptr, 0, "%f", static_cast<double>(time_left));
  if (length <= 0) return "";
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  std::snprintf(buffer.data(), buffer.size(), "%f", static_cast<double>(time_left));
  std::string text(buffer.data());
  size_t point = text.find('.');
  // This truncates rather than rounds: 12.345678 becomes "12.3" and -0.1 becomes "-0.1".
  if (point != std::string::npos && point + 2 < text.size()) text.resize(point + 2);
  return text;
}

zp::Color HUD::timeColor(float time_left) {
  zp::Color color = zp::WHITE;
  if (time_left < 10) color = zp::YELLOW;
  // Below 5 the colour flashes: at 4.8 the fraction 0.8 gives red, at 4.5 it gives yellow, so each
  // second starts red as the clock counts down.
  if (time_left < 5) color = time_left - std::floor(time_left) > 0.7f ? zp::RED : zp::YELLOW;
  return color;
}

zp::Color HUD::failsColor(int fails) {
  switch (fails) {
    case 1:
      return zp::YELLOW;
    case 2:
      return zp::RED;
    default:
      return zp::GREEN;
  }
}

int HUD::draw() {
  zp::DisplayManager& display_manager = zp::DisplayManager::getInstance();
  const float columns = static_cast<float>(display_manager.getColumns());

  // Fails: the value covers the three dots that hold its place in the text.
  const std::string fails_label = "| FAILS: ";
  // "| FAILS: " is nine characters long, so the value starts at column 12, over the three dots; a
  // value like "1/3" covers them exactly.
  const std::string fails_text = fails_label + "... |";
  const std::string fails_value = std::to_string(fails) + "/" + std::to_string(FAIL_LIMIT);
  const std::string fails_frame = makeBorder(static_cast<int>(fails_text.size()));
  display_manager.drawText(zp::Vector(3, 0), fails_frame, zp::ALIGN_LEFT, zp::WHITE);
  display_manager.drawText(zp::Vector(3, 1), fails_text, zp::ALIGN_LEFT, zp::WHITE);
  display_manager.drawText(zp::Vector(3 + static_cast<float>(fails_label.size()), 1), fails_value, zp::ALIGN_LEFT,
                           failsColor(fails));
  display_manager.drawText(zp::Vector(3, 2), fails_frame, zp::ALIGN_LEFT, zp::WHITE);

  const std::string score_text = "| SCORE: " + std::to_string(score) + " |";
  const std::string score_frame = makeBorder(static_cast<int>(score_text.size()));
  const float middle = columns * 0.5f;
  display_manager.drawText(zp::Vector(middle, 0), score_frame, zp::ALIGN_CENTER, zp::WHITE);
  display_manager.drawText(zp::Vector(middle, 1), score_text, zp::ALIGN_CENTER, zp::WHITE);
  display_manager.drawText(zp::Vector(middle, 2), score_frame, zp::ALIGN_CENTER, zp::WHITE);

  const std::string time_text = "| TIME LEFT: " + timeText(time_left) + "s |";
  const std::string time_frame = makeBorder(static_cast<int>(time_text.size()));
  const zp::Color time_color = timeColor(time_left);
  const float right = columns - 3;
  display_manager.drawText(zp::Vector(right, 0), time_frame, zp::ALIGN_RIGHT, time_color);
  display_manager.drawText(zp::Vector(right, 1), time_text, zp::ALIGN_RIGHT, time_color);
  // The frame takes the time colour too, so the whole panel flashes.
  display_manager.drawText(zp::Vector(right, 2), time_frame, zp::ALIGN_RIGHT, time_color);
  return 0;
}

void HUD::setFails(int new_fails) { fails = new_fails; }
int HUD::getFails() const { return fails; }
void HUD::setScore(int new_score) { score = new_score; }
int HUD::getScore() const { return score; }
void HUD::setTimeLeft(float new_time_left) { time_left = new_time_left; }
float HUD::getTimeLeft() const { return time_left; }

// The three status panels on the top rows during play: fails, score and the
// time left for the current order. The order manager pushes every change in.
// Created by the start screen; owned by the world manager.
#pragma once

#include <string>

#include <zephel/graphics/Color.h>
#include <zephel/world/Object.h>

// The fail count that ends the game, shown as the panel's limit.
inline constexpr int FAIL_LIMIT = 3;

// A panel's top or bottom edge: ">", n - 2 dashes, "<" (just "><" for n <= 2).
std::string makeBorder(int n);

class HUD : public zp::Object {
 public:
  HUD();
  ~HUD() override;

  int draw() override;

  void setFails(int new_fails);
  int getFails() const;
  void setScore(int new_score);
  int getScore() const;
  void setTimeLeft(float new_time_left);
  float getTimeLeft() const;

  // The time as shown: "%f" cut one digit after the point, never rounded.
  static std::string timeText(float time_left);
  // White, yellow below 10, and below 5 red for the first tenths of each second.
  static zp::Color timeColor(float time_left);
  // Green, yellow, red for 0, 1, 2 fails; green for anything else.
  static zp::Color failsColor(int fails);

 private:
  int fails;
  int score;
  float time_left;
};

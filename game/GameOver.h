// The screen shown when the game is lost: it clears the play field, shows the
// final score for 300 steps, and on its deletion hands control back to the
// start screen. Created by the order manager; owned by the world manager.
#pragma once

#include <zephel/graphics/ViewObject.h>

inline constexpr int GAME_OVER_STEPS = 300;

class GameOver : public zp::ViewObject {
 public:
  // Marks every object but the start screen and itself for deletion.
  GameOver();
  // Makes the start screen active again and resumes its music.
  ~GameOver() override;

  int eventHandler(const zp::Event* p_event) override;
  int draw() override;

  void setScore(int new_score);
  int getScore() const;
  int getTimeToLive() const;

 private:
  int score;
  int time_to_live;
};

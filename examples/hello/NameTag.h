// The hero's name, typed on the line below the room: characters typed come as
// text events (any layout, accents, other scripts), Backspace takes the last
// one back. Created by buildRoom with new; the world manager owns it.
#pragma once

#include <string>

#include <zephel/zephel.h>

class NameTag : public zp::Object {
 public:
  NameTag();
  int eventHandler(const zp::Event* p_event) override;
  int draw() override;
  // The name typed so far, as UTF-8.
  std::string getName() const;

 private:
  std::u32string name;
};

// The cells a name may take on its line; a character that does not fit is
// not taken.
inline constexpr int NAME_COLUMNS = 20;

/// \class zp::Event
/// The base of every event: a label that says what kind of event it is, and so
/// which subclass a receiver may cast it to. Events live on their producer's
/// stack for one delivery; a receiver that needs their data later copies it.
///
/// A game's own events are Events with a label of the game's (one that does
/// not start with "zp-"), delivered through the world manager:
/// \code
/// zp::Event game_over;
/// game_over.setType("GameOver");
/// zp::WorldManager::getInstance().onEvent(&game_over);  // to every object registered for "GameOver"
/// \endcode
#pragma once

#include <string>

namespace zp {

/// The label of an event that was never given one; managers refuse to deliver it.
inline constexpr const char* UNDEFINED_EVENT = "zp-undefined";

class Event {
 public:
  /// An event labelled "zp-undefined".
  Event();
  virtual ~Event();

  /// Sets the label.
  void setType(std::string new_type);
  /// The label, such as "zp-step"; receivers compare it before casting.
  std::string getType() const;

 private:
  std::string event_type;
};

}  // namespace zp

// The base of every event: a label that says what kind of event it is, and so
// which subclass a receiver may cast it to.
#pragma once

#include <string>

namespace zp {

inline constexpr const char* UNDEFINED_EVENT = "zp-undefined";

class Event {
 public:
  Event();
  virtual ~Event();

  void setType(std::string new_type);
  std::string getType() const;

 private:
  std::string event_type;
};

}  // namespace zp

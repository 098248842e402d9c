// The base of every engine service: start/stop state, a type name for the log,
// and the table of which objects want which events. Managers are singletons.
#pragma once

#include <string>

#include <zephel/core/ObjectList.h>

namespace zp {

class Event;
class Object;

// Most distinct event labels one manager keeps interest in.
constexpr int MAX_EVENTS = 100;

class Manager {
 public:
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  // Whether this manager delivers events of that label; the base delivers none.
  virtual bool isValid(std::string event_name) const;
  virtual ~Manager();
  virtual int startUp();
  virtual void shutDown();

  std::string getType() const;
  void setType(std::string new_type);
  bool isStarted() const;

  // Delivers to every active object interested in the event's label; returns
  // how many handlers were called.
  int onEvent(const Event* p_event) const;
  int registerInterest(Object* p_o, std::string event_name);
  int unregisterInterest(Object* p_o, std::string event_name);

 protected:
  Manager();

 private:
  std::string type;
  int event_count;
  std::string event[MAX_EVENTS];
  ObjectList obj_list[MAX_EVENTS];
  bool is_started;
};

}  // namespace zp

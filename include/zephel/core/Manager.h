/// \class zp::Manager
/// The base of every engine service: start/stop state, a type name for the log,
/// and the table of which objects want which events. Managers are singletons.
///
/// A manager that produces events delivers them with onEvent to every active
/// object that registered for the event's label; objects register through
/// Object::registerInterest, which picks the manager for the label.
#pragma once

#include <string>

#include <zephel/core/ObjectList.h>

namespace zp {

class Event;
class Object;

/// Most distinct event labels one manager keeps interest in.
constexpr int MAX_EVENTS = 100;

class Manager {
 public:
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  /// Whether this manager delivers events of that label; the base delivers none.
  virtual bool isValid(std::string event_name) const;
  /// Marks the manager stopped.
  virtual ~Manager();
  /// Marks the manager started; always 0. Starting twice writes the level-1
  /// line "Manager::startUp(): Warning! %s already started." with the type.
  virtual int startUp();
  /// Marks the manager stopped. Stopping one that is not started writes the
  /// level-1 line "Manager::shutDown(): Warning! %s not started." with the type.
  virtual void shutDown();

  /// The manager's name in log lines, such as "WorldManager".
  std::string getType() const;
  /// Sets the name used in log lines.
  void setType(std::string new_type);
  /// Whether startUp succeeded and shutDown has not run since.
  bool isStarted() const;

  /// Delivers to every active object interested in the event's label; returns
  /// how many handlers were called. Objects may register or withdraw interests
  /// meanwhile: the delivery walks the list as it was when it began. An event
  /// of the label "zp-undefined", or of a label this manager does not deliver,
  /// reaches nobody and returns 0 (logged at level 1).
  int onEvent(const Event* p_event) const;
  /// Adds the object to those that receive events of the label. 0, or -1 when
  /// the object is null, the table of labels is full, or the label is not
  /// delivered by this manager; the last writes
  /// "Manager(%s)::registerInterest(): Event '%s' not valid for this Manager".
  int registerInterest(Object* p_o, std::string event_name);
  /// Takes the object off the label's list; a label left with no object is
  /// forgotten. 0, or -1 when the object was not registered for it.
  int unregisterInterest(Object* p_o, std::string event_name);

 protected:
  /// Stopped, with the type "Manager" and no interests.
  Manager();

 private:
  std::string type;
  int event_count;
  std::string event[MAX_EVENTS];
  ObjectList obj_list[MAX_EVENTS];
  bool is_started;
};

}  // namespace zp

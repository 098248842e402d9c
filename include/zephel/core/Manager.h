/// \class zp::Manager
/// The base of every engine service: start/stop state, a type name for the log,
/// and the table of which objects (event receivers) want which events.
/// Managers are singletons.
///
/// A manager that produces events delivers them with onEvent to every active
/// object that registered for the event's label; objects register through
/// Object::registerInterest, which picks the manager for the label.
#pragma once

#include <string>
#include <vector>

#include <zephel/core/EventReceiver.h>

namespace zp {

class Event;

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
  int registerInterest(EventReceiver* p_o, std::string event_name);
  /// Takes the object off the label's list; a label left with no object is
  /// forgotten. 0, or -1 when the object was not registered for it.
  int unregisterInterest(EventReceiver* p_o, std::string event_name);

  /// The manager that delivers events of the label, for
  /// Object::registerInterest: the one that claimed the label, else the one
  /// that claimed every other label (the world manager). Each manager claims
  /// its labels as the program starts.
  static Manager& forEvent(const std::string& event_name);
  /// Claims the label for the manager that getter returns, or, with an empty
  /// label, every label that no manager claims. Always true, so that a
  /// manager's source can claim its labels in a static initializer.
  static bool claim(const std::string& event_name, Manager& (*getter)());

 protected:
  /// Stopped, with the type "Manager" and no interests.
  Manager();

 private:
  std::string type;
  int event_count;
  std::string event[MAX_EVENTS];
  std::vector<EventReceiver*> obj_list[MAX_EVENTS];
  bool is_started;
};

}  // namespace zp

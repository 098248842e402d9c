/// \class zp::EventReceiver
/// What a manager delivers events to: in the engine, every Object. The manager
/// base knows receivers only through this interface, so that it sits below the
/// world that defines objects.
#pragma once

namespace zp {

class Event;

class EventReceiver {
 public:
  virtual ~EventReceiver() = default;
  /// Handles an event; 1 when it was handled, 0 when it was ignored.
  virtual int eventHandler(const Event* p_event) = 0;
  /// Whether events are delivered to it now.
  virtual bool isActive() const = 0;
};

}  // namespace zp

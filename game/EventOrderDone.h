// Sent by the bag when its third item arrives: whether it matched the order.
#pragma once

#include <zephel/events/Event.h>

inline constexpr const char* ORDER_DONE_EVENT = "OrderDone";

class EventOrderDone : public zp::Event {
 public:
  EventOrderDone();
  ~EventOrderDone() override;

  // 0 when the bag matched the order, -1 when it did not.
  int getResult() const;
  void setResult(int new_result);

 private:
  int result;
};

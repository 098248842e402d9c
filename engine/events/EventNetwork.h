// Sent by the network manager when a connection opens or closes, or a complete
// message is waiting on it. Always labelled "zp-network"; the network label
// says which of these happened.
#pragma once

#include <zephel/events/Event.h>

namespace zp {

inline constexpr const char* NETWORK_EVENT = "zp-network";
inline constexpr const char* KEYBOARD_NETWORK_EVENT = "zp-keyboard-network";
inline constexpr const char* MOUSE_NETWORK_EVENT = "zp-mouse-network";
inline constexpr const char* CUSTOM_NETWORK_EVENT = "zp-custom-network";

// Network labels.
enum NetworkLabel {
  UNDEFINED_NETWORK_LABEL = -1,
  NETWORK_ACCEPT = 0,
  NETWORK_VALID = 1,
  NETWORK_CLOSE = 2,
  NETWORK_DATA = 3,
};

class EventNetwork : public Event {
 public:
  explicit EventNetwork(int init_label = UNDEFINED_NETWORK_LABEL);

  // A value outside -1 to 3 is logged and stored as -1.
  void setLabel(int new_label);
  int getLabel() const;
  void setSocketIndex(int new_socket_index);
  int getSocketIndex() const;
  void setBytes(int new_bytes);
  int getBytes() const;

 private:
  int label;
  int socket_index;
  int bytes;
};

}  // namespace zp

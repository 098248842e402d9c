/// \class zp::EventNetwork
/// Sent by the network manager when a connection opens or closes, or a complete
/// message is waiting on it. Always labelled "zp-network"; the network label
/// says which of these happened.
#pragma once

#include <zephel/core/Event.h>

namespace zp {

/// The label of every EventNetwork.
inline constexpr const char* NETWORK_EVENT = "zp-network";
/// Accepted as an interest by the network manager; no event carries it.
inline constexpr const char* KEYBOARD_NETWORK_EVENT = "zp-keyboard-network";
/// Accepted as an interest by the network manager; no event carries it.
inline constexpr const char* MOUSE_NETWORK_EVENT = "zp-mouse-network";
/// Accepted as an interest by the network manager; no event carries it.
inline constexpr const char* CUSTOM_NETWORK_EVENT = "zp-custom-network";

/// Network labels: what happened on the connection.
enum NetworkLabel {
  UNDEFINED_NETWORK_LABEL = -1,  ///< Not set, or set to a value outside this list.
  NETWORK_ACCEPT = 0,            ///< A connection was accepted (a connect() delivers none).
  NETWORK_VALID = 1,             ///< Valid, but sent by nothing in the engine.
  NETWORK_CLOSE = 2,             ///< A connection was closed.
  NETWORK_DATA = 3,              ///< A complete message is waiting.
};

class EventNetwork : public Event {
 public:
  /// An event with the network label (as setLabel takes it), socket index -1
  /// and byte count 0.
  explicit EventNetwork(int init_label = UNDEFINED_NETWORK_LABEL);

  /// Sets the network label, a NetworkLabel value. A value outside -1 to 3 is
  /// stored as -1 and logged as "EventNetwork::setLabel(): Undefined type (%d).".
  void setLabel(int new_label);
  /// The network label, a NetworkLabel value.
  int getLabel() const;
  /// Sets the connection's socket index.
  void setSocketIndex(int new_socket_index);
  /// The connection's socket index in the network manager, or -1.
  int getSocketIndex() const;
  /// Sets the byte count.
  void setBytes(int new_bytes);
  /// For NETWORK_DATA, the length of the waiting message, its 4-byte prefix
  /// included; 0 otherwise.
  int getBytes() const;

 private:
  int label;
  int socket_index;
  int bytes;
};

}  // namespace zp

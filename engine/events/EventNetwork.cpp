/*
 * Holds a network event's label, socket index and byte count under the type NETWORK_EVENT. The
 * label goes through a range check, with out-of-range values logged. The socket index starts at -1
 * and the byte count at 0 until set.
 */
#include <zephel/events/EventNetwork.h>

#include <zephel/core/LogManager.h>

namespace zp {

EventNetwork::EventNetwork(int init_label) : label(UNDEFINED_NETWORK_LABEL), socket_index(-1), bytes(0) {
  setType(NETWORK_EVENT);
  // Going through setLabel gives the constructor's argument the same range check as later changes;
  // a default-built event keeps -1.
  setLabel(init_label);
}

void EventNetwork::setLabel(int new_label) {
  // The range rests on the enum order: -1 up to NETWORK_DATA (3). A new label placed after
  // NETWORK_DATA would be refused until this bound moves.
  if (new_label < UNDEFINED_NETWORK_LABEL || new_label > NETWORK_DATA) {
    LogManager::getInstance().writeLog("EventNetwork::setLabel(): Undefined type (%d).", new_label);
    new_label = UNDEFINED_NETWORK_LABEL;
  }
  label = new_label;
}

int EventNetwork::getLabel() const { return label; }

void EventNetwork::setSocketIndex(int new_socket_index) { socket_index = new_socket_index; }

int EventNetwork::getSocketIndex() const { return socket_index; }

void EventNetwork::setBytes(int new_bytes) { bytes = new_bytes; }

int EventNetwork::getBytes() const { return bytes; }

}  // namespace zp

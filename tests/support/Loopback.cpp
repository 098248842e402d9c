#include "Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zp_test {

int loopbackSocket(int* p_port, bool do_listen) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      (do_listen && listen(s, 1) != 0) || getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // Any failed step closes the socket, so a failure never leaks a descriptor.
    if (s >= 0) close(s);
    return -1;
  }
  *p_port = ntohs(address.sin_port);
  return s;
}

int freePort() {
  int port = -1;
  int s = loopbackSocket(&port, false);
  // Closing frees the port again, so another process could take it.
  if (s >= 0) close(s);
  return port;
}

}  // namespace zp_test

// TCP sockets on 127.0.0.1 for tests of programs that talk over the network.
#pragma once

namespace zp_test {

// A TCP socket on 127.0.0.1, bound to a port the system chooses (listening if
// asked); -1 on failure. Its port goes to *p_port.
int loopbackSocket(int* p_port, bool do_listen);

// A port nobody listens on, as far as can be known: free a moment ago; -1 if
// none could be had.
int freePort();

}  // namespace zp_test

// A listening TCP socket on 127.0.0.1 with a port the kernel picks.
#pragma once

namespace kivtest {

// Returns the listening descriptor (close-on-exec) and stores its port, or -1.
int listenOnLoopback(int backlog, int* port);

}  // namespace kivtest

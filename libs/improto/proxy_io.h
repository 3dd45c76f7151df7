// Internal to the tunnels: name resolution, connecting with a time limit, and
// exact sends and receives that give up at a deadline.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

#include "proxy_tunnel.h"

// A point in monotonic time after which an exchange with a proxy gives up.
struct proxy_deadline_t {
    int64_t at_ms;
};

// The deadline for one exchange, dovProxyTimeout() seconds from now.
proxy_deadline_t proxy_exchange_deadline();

// Accepts ports 1 to 65535 only.
bool valid_port(long port);

int resolve_host(const char* host, int port, sockaddr_in* addr);
// Connects within dovConnectTimeout(); the socket it leaves in *fd is blocking.
int connect_direct(const char* host, int port, int* fd);
// The errno value of this thread's last failed connect() (ETIMEDOUT at the time
// limit), 0 when it succeeded or got no further than the name.
extern thread_local int last_connect_error;

// Sends or receives exactly `len` bytes on proxy->remotefd before the deadline.
int atomic_out(proxy_t* proxy, const unsigned char* buf, size_t len, proxy_deadline_t deadline);
int atomic_in(proxy_t* proxy, unsigned char* buf, size_t len, proxy_deadline_t deadline);

// Formats into the caller's buffer and sends all of it. A text that does not fit
// is not sent. The buffer is wiped afterwards, since it may hold credentials.
int sendf(int fd, proxy_deadline_t deadline, char* buf, size_t size, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));

// Reads one line, keeping its CR LF, up to size - 1 bytes. Returns the number of
// bytes read (0 at the end of the stream), or -1 on a receive error or time-out.
int line_input(int fd, char* buf, size_t size, proxy_deadline_t deadline);

int expect(const char* str, const char* prefix);
char* downcase(char* str);
char* cut_token(char* str, const char* delim);

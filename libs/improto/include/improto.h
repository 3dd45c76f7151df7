// Public interface of the protocol core: connection objects, the event
// callback, session establishment and the engine's shutdown.
#pragma once

#include "connection.h"
#include "core_settings.h"
#include "dov_codes.h"
#include "dov_diagnostics.h"
#include "dov_text.h"
#include "packet.h"
#include "proxy.h"
#include "requests.h"

// Creates a connection object for host:port (host NULL: ask the broker).
// The engine's threads start with the first object. NULL when no host is known.
TDovConnection* dovInit(const char* host, int port, proxy_type_t proxy_type, const char* proxy_url);
// Disconnects (when connected) and frees the object. Safe while its callback
// runs on the event thread: the object goes once the callback has returned.
int dovFree(TDovConnection* pcon);
// Installs the event callback; it takes effect for the next event dispatched.
void dovSetHandler(TDovConnection* pcon, dov_callback_t callback, void* data);

// Opens the tunnel, says hello and logs in, waiting up to timeout seconds for
// each answer (timeout <= 0: no limit). DOV_OK or a negative dov_code; on
// failure dovErrorText tells why.
int dovConnect(TDovConnection* pcon, const char* user, const char* password, unsigned int status,
               const char* spec_status_uri, const char* status_title, const char* status_desc,
               unsigned int com_support, const char* user_agent, const char* lang, const char* desc,
               int timeout);
// Closes the session's socket; queued events of the object are dropped.
int dovDisconnect(TDovConnection* pcon);

// Stops and joins the I/O and event threads and drops queued events; the table
// itself is freed once its last object is. A later dovInit starts the threads
// again. Not from a callback (DOV_WRONG_PARAMETER).
int dovShutdown();

// Copies the text of pcon's last error (NUL-terminated, at most size - 1
// bytes) into buf and returns its length; 0 when there is none.
int dovErrorText(TDovConnection* pcon, char* buf, int size);

// The ping period the server named for pcon's session, in seconds, or 0 while
// it has named none. Answers to requests are awaited this long.
int dovPingPeriod(TDovConnection* pcon);

// How far the last dovConnect of a connection got, for tools that report each
// step of a sign-in.
struct TDovHandshakeInfo {
    int tunnel_open;     // the TCP connection (through the proxy, if any) was made
    int hello_answered;  // the server answered the hello
    int hello_ms;        // milliseconds from the start of dovConnect to that answer
};
int dovHandshakeInfo(TDovConnection* pcon, TDovHandshakeInfo* info);

// Asks the connection broker which messaging server to use, as dovInit does
// without a host; the answer is kept for the process. DOV_OK with the server's
// host (NUL-terminated, at most host_size - 1 bytes) and port. Otherwise
// DOV_UNKNOWN_HOST (the broker's name is not found), DOV_CANNOT_CONNECT (no
// broker port could be reached or no answer came) or DOV_NO_ADDRESS (the
// answer named no server); why (when not NULL) then receives the reason
// ("name not found", "connection refused", "timed out", ...) and *broker_port
// (when not NULL) the broker port tried last.
int dovAskBroker(proxy_type_t proxy_type, const char* proxy_url, char* host, int host_size,
                 int* port, int* broker_port, char* why, int why_size);

// Public interface of the protocol core: connection objects, the event
// callback, session establishment and the engine's shutdown.
#pragma once

#include "connection.h"
#include "core_settings.h"
#include "dov_codes.h"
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
// failure pcon->errstr tells why.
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

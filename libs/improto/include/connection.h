// The connection object of the protocol core, as the application sees it: an
// opaque handle, and the callback through which its events arrive.
#pragma once

struct TDovPacket;
struct TDovConnection;

// The application's event callback: connection, event code, packet, callback data.
// Returns 0 when the event is handled, non-zero to have it offered again later.
using dov_callback_t = int (*)(TDovConnection* pcon, int code, TDovPacket* pkt, void* data);

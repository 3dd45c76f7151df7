// The connection record shared by the engine, the encoders and the decoders.
// Internal to the core: applications hold TDovConnection* as an opaque handle
// (connection.h).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>

#include "connection.h"
#include "proxy_tunnel.h"

// Handshake verdict while no answer has arrived (results are 0 or a negative code).
constexpr int DOV_VERDICT_PENDING = 1;

struct TDovConnection {
    uint32_t connectId = 0;
    uint32_t connectNo = 0;
    unsigned char* ibuf = nullptr;
    unsigned char* obuf = nullptr;
    int isize = 0;
    int ipos = 0;
    int osize = 0;
    int opos = 0;
    int seqnum = 0;
    proxy_t* proxy = nullptr;
    std::mutex mutex;
    std::condition_variable cond;
    time_t ping_timeout = 0;
    time_t next_ping = 0;
    unsigned char connected = 0;
    char errstr[128] = {};
    uint16_t port = 0;
    char* host = nullptr;
    proxy_type_t proxy_type = PROXY_TYPE_NONE;
    char* proxy_url = nullptr;
    dov_callback_t callback = nullptr;
    void* callback_data = nullptr;
    // Outcome of the running handshake, set by its callbacks under mutex.
    int verdict = DOV_VERDICT_PENDING;
    // The application's callback while the handshake's own stand in for it.
    dov_callback_t app_callback = nullptr;
    void* app_callback_data = nullptr;
    // Also guards callback/callback_data (written under both locks), so that
    // the event thread reads them without waiting for the I/O thread's mutex.
    std::mutex handler_mutex;
    // How far the running or last handshake got (under mutex).
    bool tunnel_open = false;
    bool hello_answered = false;
    std::chrono::steady_clock::time_point connect_started{};
    std::chrono::steady_clock::time_point hello_at{};
};

// The facade's end of the core's event callback. The core may still be
// running a callback after the connection was freed, so what the callback
// reaches must not die with the facade: the core is handed a key, and the
// callback finds the dispatcher by it (or nothing, once it is gone).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

#include "KivEventGate.h"
#include "connection.h"

class KivEventDispatcher {
  public:
    static std::shared_ptr<KivEventDispatcher> create();
    ~KivEventDispatcher();
    KivEventDispatcher(const KivEventDispatcher&) = delete;
    KivEventDispatcher& operator=(const KivEventDispatcher&) = delete;

    // Registers the dispatcher as the callback of `pcon`.
    void attach(TDovConnection* pcon) const;
    void setHandler(dov_callback_t handler, void* data);

    // Closed, events wait (a few seconds at most) before they reach the handler.
    KivEventGate& gate() { return gate_; }

  private:
    explicit KivEventDispatcher(std::uintptr_t key) : key_(key) {}
    static int callback(TDovConnection* pcon, int code, TDovPacket* pkt, void* key);
    int dispatch(TDovConnection* pcon, int code, TDovPacket* pkt);

    const std::uintptr_t key_;
    std::mutex mutex_;
    dov_callback_t handler_ = nullptr;
    void* handlerData_ = nullptr;
    KivEventGate gate_;
};

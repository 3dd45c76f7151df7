/*
 * Carries the core's events to one replaceable handler. The core holds a number instead of a
 * pointer; the callback looks it up in a process-wide registry, waits at the gate, then calls the
 * handler. Without a live dispatcher or a handler the event answers 0.
 */
#include "KivEventDispatcher.h"

#include <bit>
#include <unordered_map>

#include "improto.h"

namespace {

// How long an event waits at a closed gate before it goes on regardless.
constexpr auto kGateLimit = std::chrono::seconds(5);

// The entries are weak, so the registry keeps no dispatcher alive. Keys count up from 1 and are
// not handed out again, so a late callback does not reach a newer dispatcher.
struct Registry {
    std::mutex mutex;
    std::uintptr_t lastKey = 0;
    std::unordered_map<std::uintptr_t, std::weak_ptr<KivEventDispatcher>> live;
};

// Never destroyed: the core's event thread may call in while the process ends.
Registry& registry() {
    static auto* instance = new Registry;
    return *instance;
}

}  // namespace

std::shared_ptr<KivEventDispatcher> KivEventDispatcher::create() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::shared_ptr<KivEventDispatcher> dispatcher(new KivEventDispatcher(++r.lastKey));
    r.live.emplace(dispatcher->key_, dispatcher);
    return dispatcher;
}

KivEventDispatcher::~KivEventDispatcher() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.live.erase(key_);
}

void KivEventDispatcher::attach(TDovConnection* pcon) const {
    dovSetHandler(pcon, &KivEventDispatcher::callback, std::bit_cast<void*>(key_));
}

void KivEventDispatcher::setHandler(dov_callback_t handler, void* data) {
    std::lock_guard lock(mutex_);
    handler_ = handler;
    handlerData_ = data;
}

int KivEventDispatcher::callback(TDovConnection* pcon, int code, TDovPacket* pkt, void* key) {
    // Declared outside the locked block: if this is the last reference, the destructor takes the
    // registry mutex again and would deadlock inside it.
    std::shared_ptr<KivEventDispatcher> self;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        auto found = r.live.find(std::bit_cast<std::uintptr_t>(key));
        if (found != r.live.end()) self = found->second.lock();
    }
    return self ? self->dispatch(pcon, code, pkt) : 0;
}

int KivEventDispatcher::dispatch(TDovConnection* pcon, int code, TDovPacket* pkt) {
    gate_.waitOpen(kGateLimit);
    dov_callback_t handler;
    void* data;
    {
        // Read after the wait, so a handler set meanwhile is used, and called unlocked, so it may
        // itself call setHandler.
        std::lock_guard lock(mutex_);
        handler = handler_;
        data = handlerData_;
    }
    return handler != nullptr ? handler(pcon, code, pkt, data) : 0;
}

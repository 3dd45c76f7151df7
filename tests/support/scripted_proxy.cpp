/*
 * Runs a list of scripts against successive clients on a thread of its own. The constructor starts
 * serve(), which accepts one connection per script, carries out its steps and records the bytes
 * read and any failure. The results are shared without a lock: received() and problems() first
 * join the thread, so they block until all scripts have ended.
 */
#include "scripted_proxy.h"

namespace kivtest {

namespace {

constexpr int ACCEPT_LIMIT_MS = 10000;
constexpr int READ_LIMIT_MS = 5000;
constexpr int STALL_STEP_MS = 100;
constexpr int STALL_LIMIT_MS = 60000;

}  // namespace

// thread_ is the last member declared, so everything serve() uses is already constructed when the
// thread starts.
ScriptedProxy::ScriptedProxy(std::vector<ProxyScript> connections)
    : scripts_(std::move(connections)), thread_(&ScriptedProxy::serve, this) {}

// peer_ is constructed first and already listens, so its port is known when the scripts are made.
ScriptedProxy::ScriptedProxy(const std::function<std::vector<ProxyScript>(int ownPort)>& scripts)
    : scripts_(scripts(peer_.port())), thread_(&ScriptedProxy::serve, this) {}

ScriptedProxy::~ScriptedProxy() {
    // The flag must be set before the join, or the destructor would wait for pending accepts and
    // stalls to run out.
    stopping_ = true;
    finish();
}

void ScriptedProxy::finish() {
    if (thread_.joinable()) thread_.join();
}

const std::vector<std::string>& ScriptedProxy::received() {
    finish();
    return received_;
}

const std::vector<std::string>& ScriptedProxy::problems() {
    finish();
    return problems_;
}

void ScriptedProxy::serve() {
    for (size_t index = 0; index < scripts_.size(); ++index) {
        int waited = 0;
        // Waiting in steps of 100 ms lets the thread notice stopping_ soon; after 100 empty steps
        // the 10000 ms limit is reached.
        while (!stopping_ && !peer_.accept(STALL_STEP_MS)) {
            if ((waited += STALL_STEP_MS) >= ACCEPT_LIMIT_MS) {
                problems_.push_back("connection " + std::to_string(index) + " never came");
                peer_.stopListening();
                return;
            }
        }
        if (stopping_) break;
        std::string got;
        for (const ProxyStep& step : scripts_[index]) {
            std::string part;
            bool ok = true;
            switch (step.kind) {
                case ProxyStep::ReadUntil:
                    ok = peer_.readUntil(step.text, &part, READ_LIMIT_MS);
                    break;
                case ProxyStep::ReadBytes: {
                    // One at a time, so that a short read keeps what did arrive.
                    Bytes byte;
                    while (ok && part.size() < step.count) {
                        ok = peer_.readBytes(1, &byte, READ_LIMIT_MS);
                        if (ok) part.push_back(static_cast<char>(byte[0]));
                    }
                    break;
                }
                case ProxyStep::Send:
                    peer_.send(Bytes(step.text.begin(), step.text.end()));
                    break;
                case ProxyStep::Stall:
                    // A stall ends when the client closes, when the proxy is being destroyed, or
                    // after 600 steps of 100 ms. Bytes that arrive meanwhile are discarded and do
                    // not appear in received_.
                    for (int waitedMs = 0; waitedMs < STALL_LIMIT_MS && !stopping_;
                         waitedMs += STALL_STEP_MS) {
                        if (peer_.waitClientClosed(STALL_STEP_MS)) break;
                    }
                    break;
            }
            got += part;
            if (!ok) {
                problems_.push_back("connection " + std::to_string(index) +
                                    ": read failed after '" + got + "'");
                break;
            }
        }
        // Stored even after a failed read, so that the index in received_ stays the number of the
        // connection.
        received_.push_back(got);
        peer_.closeClient();
    }
    peer_.stopListening();
}

}  // namespace kivtest

/*
 * Drives a client sign-in against a scripted server: connectAsTester blocks in dovConnect, so
 * signIn runs it on a second thread while the calling thread answers through the peer.
 */
#include "session_script.h"

#include <future>

namespace kivtest {

int connectAsTester(TDovConnection* pcon, int timeoutSeconds) {
    return dovConnect(pcon, "tester@example.org", "secret", ZOLM_STATUS_ONLINE, "status_1",
                      "Online", "", 0x17, "client=\"kiv\" version=\"1.0\" build=\"091221\"", "ru",
                      "Kiv 1.0 build 091221", timeoutSeconds);
}

bool answerSignIn(ScriptedPeer& peer, uint32_t pingPeriod) {
    PeerPacket hello;
    PeerPacket login;
    // Each acknowledgement repeats the seq of the request it answers, and the first failure ends
    // the exchange.
    return peer.readPacket(&hello) &&
           peer.send(framePacket(ZOLM_CS_HELLO_ACK, hello.seq, le32Bytes(pingPeriod))) &&
           peer.readPacket(&login) && peer.send(framePacket(ZOLM_CS_LOGIN_ACK, login.seq));
}

int signIn(TDovConnection* pcon, ScriptedPeer& peer, uint32_t pingPeriod) {
    auto connecting = std::async(std::launch::async, [pcon] { return connectAsTester(pcon, 5); });
    if (peer.accept()) answerSignIn(peer, pingPeriod);
    return connecting.get();
}

}  // namespace kivtest

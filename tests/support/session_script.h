// Signing a connection object in against a ScriptedPeer playing the server.
#pragma once

#include <cstdint>

#include "improto.h"
#include "scripted_peer.h"

namespace kivtest {

// dovConnect with fixed test credentials and the given time-out in seconds.
int connectAsTester(TDovConnection* pcon, int timeoutSeconds);

// Plays the server's side of a sign-in on the peer's current client: answers
// the hello with `pingPeriod` and acknowledges the login. False when the
// client's packets do not come.
bool answerSignIn(ScriptedPeer& peer, uint32_t pingPeriod = 30);

// Runs dovConnect on another thread while the peer accepts, answers the hello
// with `pingPeriod` and acknowledges the login. Returns dovConnect's result.
int signIn(TDovConnection* pcon, ScriptedPeer& peer, uint32_t pingPeriod = 30);

}  // namespace kivtest

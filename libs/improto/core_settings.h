// Settings of the protocol core that the application sets before use.
#pragma once

// Time limit for opening a TCP connection, in seconds (default 15).
void dovSetConnectTimeout(int seconds);
int dovConnectTimeout();

// Time limit for each exchange with a proxy or the broker, in seconds (default 30).
void dovSetProxyTimeout(int seconds);
int dovProxyTimeout();

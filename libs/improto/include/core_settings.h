// Settings of the protocol core that the application sets before use.
#pragma once

// Time limit for opening a TCP connection, in seconds (default 15).
void dovSetConnectTimeout(int seconds);
int dovConnectTimeout();

// Time limit for each exchange with a proxy or the broker, in seconds (default 30).
void dovSetProxyTimeout(int seconds);
int dovProxyTimeout();

// Longest SMS gateway address accepted, in bytes.
constexpr int DOV_SMS_GATEWAY_MAX = 255;

// Address that receives the receipts for SMS relayed by the server. NULL or ""
// unsets it; receipts for SMS then go to the message's sender. Returns DOV_OK,
// or DOV_WRONG_PARAMETER for an address longer than DOV_SMS_GATEWAY_MAX.
int dovSetSmsGateway(const char* address);
// Copies the address (NUL-terminated, at most size - 1 bytes) into buf and
// returns its length; 0 when unset.
int dovSmsGateway(char* buf, int size);

// Longest broker host name accepted, in bytes.
constexpr int DOV_BROKER_HOST_MAX = 255;

// Host of the connection broker that names the messaging server when a
// connection is made without a host (default "broker.example.org"). NULL or ""
// restores the default. Returns DOV_OK, or DOV_WRONG_PARAMETER for a name longer
// than DOV_BROKER_HOST_MAX.
int dovSetBrokerHost(const char* host);
// Copies the host (NUL-terminated, at most size - 1 bytes) into buf and returns
// its length.
int dovBrokerHost(char* buf, int size);

// The broker's two ports, tried in this order (default 2042, then 443). A port
// outside 1..65535 restores its default.
void dovSetBrokerPorts(int first, int second);
int dovBrokerPort(int index);

// A scripted TCP peer on 127.0.0.1 with a port chosen at run time: the test
// accepts the client, reads the packets it sends and writes exactly the bytes
// it wants the client to receive (whole packets, fragments or garbage).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace kivtest {

using Bytes = std::vector<unsigned char>;

// One packet as the client sent it.
struct PeerPacket {
    uint32_t magic = 0;
    uint32_t proto = 0;
    uint32_t seq = 0;
    uint32_t msg = 0;
    Bytes body;
};

// A 44-byte header (magic, protocol version, seq, msg, body length) and the body.
Bytes framePacket(uint32_t msg, uint32_t seq, const Bytes& body = {}, uint32_t magic = 0xDEADBEEF);
// Little-endian u32 and length-prefixed items, for building bodies.
Bytes le32Bytes(uint32_t value);
Bytes lpsBytes(const std::string& text);
// Concatenation.
Bytes operator+(Bytes a, const Bytes& b);

class ScriptedPeer {
  public:
    ScriptedPeer();
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    int port() const { return port_; }
    // Stops listening: connects to the port are refused from now on.
    void stopListening();

    // Waits for the next client; false after timeoutMs without one.
    bool accept(int timeoutMs = 5000);
    int acceptedCount() const { return accepted_; }
    // Closes the current client's socket (the client sees end of stream).
    void closeClient();
    // Resets the current client's connection (the client sees ECONNRESET).
    void resetClient();

    // Writes bytes to the current client; false when that fails.
    bool send(const Bytes& bytes);
    // Reads the next whole packet from the client; false on timeout or end of stream.
    bool readPacket(PeerPacket* packet, int timeoutMs = 5000);
    // True when the client closed its end within timeoutMs (pending input is discarded).
    bool waitClientClosed(int timeoutMs = 5000);
    // Reads exactly `size` raw bytes; false on timeout or end of stream.
    bool readBytes(size_t size, Bytes* out, int timeoutMs = 5000);
    // Reads raw bytes until they end with `terminator`; false on timeout or end of stream.
    bool readUntil(const std::string& terminator, std::string* out, int timeoutMs = 5000);

  private:
    bool readExactly(unsigned char* out, size_t size, int timeoutMs);

    int listenFd_ = -1;
    int clientFd_ = -1;
    int port_ = 0;
    std::atomic<int> accepted_{0};  // written by the peer thread, read by the test
};

}  // namespace kivtest

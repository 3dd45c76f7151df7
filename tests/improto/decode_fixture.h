// Fixture for the packet decoder tests: decodes a hand-built body of a given
// packet code on a connection record outside the table and releases the
// packet afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "packet.h"
#include "wire_bytes.h"

class DecodeTest : public ::testing::Test {
  protected:
    wire::TestConnection t;
    TDovPacket pkt{};

    void TearDown() override { free_packet(&pkt); }

    // Decodes body as packet msg with header seq; returns parse_pkt's result.
    int decode(uint32_t msg, const wire::Body& body, uint32_t seq = 5) {
        free_packet(&pkt);
        memset(&pkt, 0, sizeof pkt);
        pkt.proto = 0x00010012;
        pkt.seq = seq;
        pkt.msg = msg;
        const int end = t.feed(body.bytes);
        return parse_pkt(&t.con, &pkt, 0, end);
    }

    static std::string text(const char* s) { return s != nullptr ? s : "<null>"; }
};

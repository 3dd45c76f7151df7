/*
 * Builds binary packets field by field in one growing string and turns them into the hex text of a
 * control line; each append returns the body, so calls can be chained.
 */
#include "KivRawPacket.h"

#include <QByteArray>
#include <QString>

namespace kivtest {

RawBody& RawBody::u32(uint32_t value) {
    // Lowest byte first whatever the host's own order: 5 becomes 05 00 00 00.
    for (int i = 0; i < 4; ++i) data_.push_back(char((value >> (8 * i)) & 0xFF));
    return *this;
}

RawBody& RawBody::bytes(std::string_view raw) {
    data_.append(raw);
    return *this;
}

RawBody& RawBody::lps(std::string_view text) {
    return u32(uint32_t(text.size())).bytes(text);
}

RawBody& RawBody::lps16(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    std::string encoded;
    for (QChar ch : text) {
        // Low byte before high byte, so U+017C gives 7C 01, and the prefix written by lps counts
        // bytes, here 2, not characters.
        encoded.push_back(char(ch.unicode() & 0xFF));
        encoded.push_back(char(ch.unicode() >> 8));
    }
    return lps(encoded);
}

std::string rawCommand(const std::string& account, uint32_t msg, uint32_t seq,
                       const RawBody& body) {
    RawBody packet;
    // The fifth word is the length of the body alone, without the 44 bytes of these five words and
    // the six zero words after them.
    packet.u32(0xDEADBEEF).u32(0x00010012).u32(seq).u32(msg).u32(uint32_t(body.data().size()));
    for (int i = 0; i < 6; ++i) packet.u32(0);
    packet.bytes(body.data());
    const QByteArray bytes(packet.data().data(), qsizetype(packet.data().size()));
    return "raw " + account + " " + bytes.toHex().toStdString();
}

std::string base64(std::string_view bytes) {
    return QByteArray(bytes.data(), qsizetype(bytes.size())).toBase64().toStdString();
}

}  // namespace kivtest

// Writes the seed corpus of every fuzz target into DIR/<target>/: server
// packets as the local stand-in server encodes them, proxy replies as real
// proxies send them, and settings, history and language files written by the
// libraries themselves. Usage: kiv_make_corpus DIR
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base64.h"
#include "fuzz_support.h"
#include "imhistory.h"
#include "imsettings.h"
#include "offline_mime.h"
#include "packet_encode.h"
#include "packet_stream.h"
#include "rich_text.h"
#include "text_codec.h"
#include "wire.h"

namespace {

namespace ds = devserver;
using Bytes = std::vector<unsigned char>;

// Set once by main before the corpus functions run; put builds its paths from it.
std::string root;

// Creates the target's folder on demand. The result of mkdir is ignored because the folder already
// exists from the second seed on; if it could not be made, the write fails and the program exits
// with status 1.
void put(const std::string& target, const std::string& name, const std::string& bytes) {
    const std::string dir = root + "/" + target;
    mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/" + name;
    if (!fuzz::write_file(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        exit(1);
    }
}

// A file that cannot be opened gives an empty string, not an error, so callers check the step that
// wrote it.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Least significant byte first, whatever the host's byte order: 0x0102 becomes 02 01 00 00.
std::string u32(uint32_t v) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[size_t(i)] = char(v >> (8 * i));
    return out;
}
// The prefix counts bytes, not characters: "Alice" in UTF-16LE takes 10 bytes, so 0A 00 00 00 goes
// before it.
std::string lps(const std::string& s) {
    return u32(uint32_t(s.size())) + s;
}

// The result is base64 text; small_corpora decodes it again where a seed needs the packed bytes
// themselves.
std::string rich_item(const std::string& text, uint32_t background) {
    return ds::pack_rich_text({ds::rtf_document(text), background});
}

// The count and both length-prefixed texts are joined first and encoded as one piece, so the
// base64 groups run across field borders.
std::string auth_blob() {
    return ds::base64_encode(u32(2) + lps(ds::utf8_to_utf16le("Alice")) +
                             lps(ds::utf8_to_utf16le("Please add me")));
}

// The flag and the RTF item must change together: both are set for the rich variant and both are
// left out for the plain one.
std::string offline_text(bool withRtf) {
    ds::StoredMessage stored;
    stored.from = "alice@example.org";
    stored.date = "Mon, 21 Dec 2009 12:00:00 +0300";
    stored.flags = withRtf ? ds::wire::ZOLM_MSG_RTF : 0;
    stored.text_utf16 = ds::utf8_to_utf16le("while you were away");
    if (withRtf) stored.rtf_item = rich_item("while you were away", 0x00FFEEDD);
    return ds::offline_mime(stored, withRtf ? "----=_Part_1_2" : "b1");
}

// Expects bare line feeds. A "\r\n" already in the input would become "\r\r\n", so this must not
// be applied twice.
std::string crlf(const std::string& lf) {
    std::string out;
    for (char c : lf) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// The server packets of a session, each a whole packet on the wire.
std::vector<std::pair<std::string, ds::Bytes>> server_packets() {
    using namespace ds;
    const Uidl uidl{1, 2, 3, 4, 5, 6, 7, 8};
    OutMessage plain{7, 0, "alice@example.org", utf8_to_utf16le("hello, world"), ""};
    OutMessage rich{8, wire::ZOLM_MSG_RTF, "alice@example.org", utf8_to_utf16le("bold"),
                    rich_item("bold", 0x00C0FFEE)};
    // The text here is six single-byte Windows-1251 characters, in line with the flag, while the
    // other messages pass UTF-16LE.
    OutMessage cp1251{9, wire::ZOLM_MSG_CP1251, "bob@example.org", "\xcf\xf0\xe8\xe2\xe5\xf2", ""};
    OutMessage auth{10, wire::ZOLM_MSG_AUTHORIZE, "carol@example.org", auth_blob(), ""};
    OutMessage sms{11, wire::ZOLM_MSG_SMS | wire::ZOLM_MSG_NO_RECEIPT, "+70000000000",
                   utf8_to_utf16le("sms text"), ""};
    OutStatus status{wire::ZOLM_STATUS_URI,
                     "status_chat",
                     "Free",
                     "for chat",
                     "alice@example.org",
                     0x17,
                     "client=\"kiv\" version=\"1.0\""};
    ContactListBody list;
    list.groups = {{0, "Friends"}, {0, "Work"}};
    list.contacts = {
        {0, 0, "alice@example.org", "Alice", 0, wire::ZOLM_STATUS_ONLINE, "", "", "", "", 0x17, ""},
        {wire::CONTACT_FLAG_PHONE, 1, "phone", "Bob", 0, 0, "+70000000000", "", "", "", 0, ""}};
    // Differs from list only in the two extra strings, so the two contact list seeds part at just
    // that point.
    ContactListBody extra = list;
    extra.group_extra = "s";
    extra.contact_extra = "uus";
    ProfileTable table{{"Username", "Domain", "Nickname", "FirstName", "Sex", "Birthday"},
                       {{"alice", "example.org", "Alice", "Alice", "2", "1990-01-01"}},
                       1,
                       1261386000};
    // The names become seed file names in one folder, so they must stay unique: a repeated name
    // would overwrite the earlier seed.
    return {
        {"hello_ack", hello_ack(1, 30)},
        {"login_ack", login_ack(2)},
        {"login_rej", login_rej(2, "Invalid login")},
        {"message_plain", message_ack(3, plain)},
        {"message_rtf", message_ack(4, rich)},
        {"message_cp1251", message_ack(5, cp1251)},
        {"message_auth", message_ack(6, auth)},
        {"message_sms", message_ack(7, sms)},
        {"user_status", user_status(8, status)},
        {"message_status", message_status(9, 0)},
        {"logout", logout(10, 16)},
        {"connection_params", connection_params(11, 60)},
        {"user_info", user_info(12, {{"MESSAGES.TOTAL", "3"}, {"ACCOUNT.NICKNAME", "Alice"}})},
        {"add_contact_ack", add_contact_ack(13, 0, 22)},
        {"modify_contact_ack", modify_contact_ack(14, 0)},
        {"offline_plain", offline_message(15, uidl, offline_text(false))},
        {"offline_rtf", offline_message(16, uidl, offline_text(true))},
        {"offline_crlf", offline_message(17, uidl, crlf(offline_text(true)))},
        {"authorize_ack", authorize_ack(18, "carol@example.org")},
        {"change_status", change_status(19, status)},
        {"webs_session", webs_session_ack(20, 1, "0123456789abcdef")},
        {"webs_session_0", webs_session_ack(21, 0, "")},
        {"anketa", anketa_info(22, 1, table)},
        {"mailbox_status", mailbox_status(23, 5)},
        {"contact_list", contact_list(24, list)},
        {"contact_list_extra", contact_list(25, extra)},
        {"sms_ack", sms_ack(26, 1)},
        {"new_mail", new_mail(27, 6, "dave@example.org", "Subject", uidl)},
    };
}

// Writes each packet as a seed of its own, then all of them in order as one session, both as a
// packet list and as a raw stream.
void packet_corpus() {
    const auto packets = server_packets();
    std::string session(2, '\0');        // whole 4096-byte reads, packet list
    std::string raw = {'\x01', '\x01'};  // 16-byte reads, raw stream
    for (const auto& [name, wire] : packets) {
        // The code is the fourth 4-byte field, after magic, version and sequence number, so it
        // sits in bytes 12 to 15, low byte first.
        const auto code = uint32_t(wire[12] | wire[13] << 8 | wire[14] << 16 | wire[15] << 24);
        Bytes record;
        // The header is dropped because the packet list form gets a fresh one from
        // packets_to_wire; only the code and the body are kept.
        fuzz::append_packet_record(record, code, wire.data() + ds::wire::ZOLM_HEADER_SIZE,
                                   wire.size() - ds::wire::ZOLM_HEADER_SIZE);
        const std::string body(record.begin(), record.end());
        put("packet", name, std::string(2, '\0') + body);
        session += body;
        raw.append(wire.begin(), wire.end());
    }
    put("packet", "session", session);
    put("packet", "session_raw_trickle", raw);
    // Swaps the two control bytes and keeps the stream: 0x41 is 65, so each read hands over 65 *
    // 16 = 1040 bytes, and 1 keeps raw mode.
    put("packet", "session_raw_split", "\x41\x01" + raw.substr(2));  // reads that cut headers
}

void small_corpora() {
    put("parse_auth", "blob", auth_blob());
    // The count still says two texts but only one follows, so a reader that trusts the count meets
    // the end of the data at the second.
    put("parse_auth", "blob_one_text", ds::base64_encode(u32(2) + lps(ds::utf8_to_utf16le("A"))));

    const std::string packed = ds::base64_decode(rich_item("{\\b bold}", 0x00102030));
    put("base64_decode", "clean", "\xff" + ds::base64_encode(packed));
    // The line feed goes in after eight base64 characters and crlf turns it into a CR LF pair,
    // which gives a line break inside the encoded text.
    put("base64_decode", "crlf", "\x40" + crlf(ds::base64_encode(packed).insert(8, "\n")));
    // Padding closes the first group of four, yet more text follows it, and the last group is one
    // character short.
    put("base64_decode", "padding",
        "\xff"
        "YQ==Yg=");

    put("rtf_unpack", "packed", packed);
    put("rtf_unpack", "packed_no_background",
        ds::base64_decode(rich_item("text", ds::NO_BACKGROUND)));
    put("rtf_unpack", "packed_cut_checksum", packed.substr(0, packed.size() - 4));

    put("offline_message", "plain", offline_text(false));
    put("offline_message", "rtf", offline_text(true));
    put("offline_message", "crlf", crlf(offline_text(true)));

    // The explicit length of 1 is needed: built from the literal alone, the string would stop at
    // the zero byte and come out empty.
    put("http_connect", "established",
        std::string("\x00", 1) +
            "HTTP/1.0 200 Connection established\r\nProxy-agent: tinyproxy/1.11.1\r\n\r\n");
    put("http_connect", "auth_required",
        "\x01HTTP/1.0 407 Proxy Authentication Required\r\n"
        "Proxy-Authenticate: Basic realm=\"proxy\"\r\nContent-Length: 0\r\n\r\n");
    put("http_connect", "redirect",
        std::string("\x00", 1) +
            "HTTP/1.1 302 Found\r\nLocation: http://proxy2.example.org:8080/\r\n\r\n");
    put("http_connect", "forbidden",
        std::string("\x00", 1) + "HTTP/1.0 403 Access violation\r\nServer: nginx\r\n\r\n");

    // After the variant byte come the eight bytes of a SOCKS4 reply: zero, 0x5A for granted or
    // 0x5B for rejected, port and address. Here 07 F9 is port 2041 and 7F 00 00 01 is 127.0.0.1.
    // In the next seed the variant 2 sets bit 1, which leaves the address zero.
    put("socks4", "granted", std::string("\x00\x00\x5a\x07\xf9\x7f\x00\x00\x01", 9));
    put("socks4", "granted_by_name", std::string("\x02\x00\x5a\x00\x00\x00\x00\x00\x00", 9));
    put("socks4", "rejected", std::string("\x00\x00\x5b\x00\x00\x00\x00\x00\x00", 9));

    const std::string ipv4Reply("\x05\x00\x00\x01\x7f\x00\x00\x01\x9c\x40", 10);
    put("socks5", "no_auth", std::string("\x00\x05\x00", 3) + ipv4Reply);
    // Variant 1 puts credentials in the proxy URL. The reply then picks method 2, user name and
    // password, and 01 00 accepts them before the connect reply follows.
    put("socks5", "user_password", std::string("\x01\x05\x02\x01\x00", 5) + ipv4Reply);
    put("socks5", "bound_name",
        std::string("\x02\x05\x00\x05\x00\x00\x03\x0bproxy.local\x9c\x40", 20));
    // Address type 4 calls for sixteen address bytes before the two port bytes.
    put("socks5", "ipv6",
        std::string("\x00\x05\x00\x05\x00\x00\x04", 7) + std::string(16, '\1') +
            std::string("\x9c\x40", 2));
    // The second 05 is the reply code for a refused connection; the six zeros are an IPv4 address
    // and a port.
    put("socks5", "refused", std::string("\x00\x05\x00\x05\x05\x00\x01", 7) + std::string(6, '\0'));
    // Method 0xFF means that the proxy accepts none of the offered methods, so the exchange ends
    // without a connect reply.
    put("socks5", "no_method", std::string("\x00\x05\xff", 3));

    put("rtf_reader", "plain", ds::rtf_document("hello, world \xd0\x9f"));
    put("rtf_reader", "styled",
        "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1 Times;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\f0\\fs24\\cf1\\cb2 \\b bold\\b0  \\i italic\\i0  \\ul under\\ulnone  \\strike "
        "s\\strike0 "
        "{\\field{\\*\\fldinst{HYPERLINK \"http://example.org/\"}}{\\fldrslt link}}\\par "
        "\\uc1\\u1055?\\'cf{\\*\\unknown skipped}}");

    // The doubled backslashes put two-character escapes such as \n and \t into the file, not real
    // control characters. The seed also holds a comment line, an empty line and numbers of
    // different widths.
    put("language", "basic",
        "# Kiv language file\n"
        "   1 Connect\n"
        "   2 Disconnect\n"
        "  12 Line\\none\\ttab \\\\ backslash\n"
        "\n"
        "1013 You were signed out: this account signed in elsewhere.\n");
}

// Lets the settings library write the file and copies the result, so the seed follows the
// library's own format.
void settings_corpus() {
    TSettings* st = dovSettingsInit();
    dovSettingsSet(st, "common/language", "en");
    dovSettingsSet(st, "messages/fontName", "DejaVu Sans");
    dovSettingsSet(st, "messages/fontSize", "12");
    dovSettingsSet(st, "messages/background", "16777215");
    dovSettingsSet(st, "connection/proxyType", "0");
    dovSettingsSet(st, "notifications/sound", "Y");
    // Spaces, "=" and "#" in the name and a tab, a line feed and a backslash in the value are
    // characters that a line-based format has to keep apart from its syntax.
    dovSettingsSet(st, "odd name=with#marks/value", "tab\tnew\nline\\ back");
    const std::string path = fuzz::scratch_path("settings");
    if (dovSettingsWrite(st, path.c_str()) != 0) exit(1);
    dovSettingsFree(st);
    put("settings", "typical", read_file(path));
}

// Three records cover an incoming message with RTF, an outgoing one without, and an SMS that has a
// phone number in place of an e-mail address. Their times are 60 seconds apart, starting at
// 1261386000, the same moment as the date in offline_text.
void history_corpus() {
    const std::string path = fuzz::scratch_path("history");
    TImHistory* ph = dovOpenHistory(path.c_str());
    if (ph == nullptr) exit(1);
    char email[] = "alice@example.org", phone[] = "+70000000000", text[] = "hello",
         rtf[] = "{\\rtf1 hello}", reply[] = "hi there";
    TImMessage in{email, nullptr, text, rtf, 0x00FFFFFF, 0x80, idIn, 0, 1261386000, 0};
    TImMessage out{email, nullptr, reply, nullptr, -1, 0, idOut, 0, 1261386060, 0};
    TImMessage sms{nullptr, phone, text, nullptr, -1, 0x800, idIn, 0, 1261386120, 0};
    dovAddToHistory(ph, &in);
    dovAddToHistory(ph, &out);
    dovAddToHistory(ph, &sms);
    // Closed before the file is read, so that the seed holds what the library finally leaves on
    // disk.
    dovCloseHistory(ph);
    put("history", "three_messages", read_file(path));
}

}  // namespace

// The root must be set and created first, since put makes only the folder directly below it. A
// second run overwrites seeds of the same name and leaves other files alone. A wrong argument
// count returns 2, while failures in the corpus functions exit with 1.
int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    root = argv[1];
    mkdir(root.c_str(), 0755);
    packet_corpus();
    small_corpora();
    settings_corpus();
    history_corpus();
    return 0;
}

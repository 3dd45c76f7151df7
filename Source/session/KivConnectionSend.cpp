// The facade's send and modify operations: each checks the session, converts
// its arguments for the core, sends, and records the request the answer will
// resolve.
#include <QPointer>

#include <optional>
#include <vector>

#include "KivConnection.h"
#include "KivMainThread.h"
#include "KivWireText.h"

namespace {

constexpr unsigned int kMessageFlags = ZOLM_MSG_RTF;
constexpr unsigned int kSpamFlags = 0x10000 | ZOLM_MSG_RTF;
constexpr unsigned int kPhoneContactGroup = 103;
constexpr unsigned int kNoColour = 0xFFFFFF;

// The position goes into the top byte beside the group flag: position 3 gives 0x03000000 |
// CONTACT_FLAG_GROUP. Values from 0 to 255 fit; higher bits are shifted out.
unsigned int groupFlags(int position) {
    return (static_cast<unsigned int>(position) << 24) | CONTACT_FLAG_GROUP;
}

// Rich text as the core takes it: the RTF bytes with a closing zero byte.
struct WireRtf {
    // `record` points into these bytes, so the struct has to outlive the core call and the bytes
    // must not change meanwhile.
    QByteArray bytes;
    TDovRTF record{};

    WireRtf(const QByteArray& rtf, quint32 colour) : bytes(rtf) {
        // data() on this non-const copy detaches it, so the core gets a writable buffer that is
        // not shared with the caller's array.
        record.text = bytes.data();  // QByteArray keeps a closing zero byte
        record.back = colour;
    }
};

// Addresses as the core takes them; the strings stay alive with the list.
struct WireAddresses {
    std::vector<std::string> texts;
    std::vector<char*> pointers;

    explicit WireAddresses(const QStringList& addresses) {
        for (const QString& address : addresses) texts.push_back(KivWireText::utf8(address));
        // The pointers are taken in a second pass, once `texts` has stopped growing. A later
        // push_back could move the strings and leave earlier pointers dangling.
        for (std::string& text : texts) pointers.push_back(text.data());
    }
    int count() const { return static_cast<int>(pointers.size()); }
    char** data() { return pointers.data(); }
};

}  // namespace

// Packs red into the lowest byte, then green, then blue: red 255, green 128, blue 0 gives
// 0x0080FF. Alpha is dropped, and an invalid colour gives the same number as white. toRgb() comes
// first because a QColor may be held in another colour model.
quint32 KivConnection::colourNumber(const QColor& colour) {
    if (!colour.isValid()) return kNoColour;
    const QColor rgb = colour.toRgb();
    return static_cast<quint32>(rgb.red()) | static_cast<quint32>(rgb.green()) << 8 |
           static_cast<quint32>(rgb.blue()) << 16;
}

// The gate in front of the core calls. Callers leave on any nonzero value, which relies on DOV_OK
// being 0.
int KivConnection::sessionState() const {
    if (pcon_ == nullptr) return DOV_INVALID_CONNECTION;
    if (!connected_) return DOV_NOT_CONNECTED;
    return DOV_OK;
}

// A negative core result is passed on and nothing is recorded. Any other result is the sequence
// number, which becomes the request's id, and the caller gets DOV_OK instead: a result of 57 files
// the request under 57. Callers therefore never learn the number from here.
int KivConnection::recorded(int result, QObject* object, int reqType, const QString& strParam1,
                            const QString& strParam2, int intParam1) {
    if (result < 0) return result;
    requests_.addRequest(object, reqType, result, strParam1, strParam2, intParam1);
    return DOV_OK;
}

int KivConnection::sendMessage(const QString& text, const QString& email, const QByteArray& rtf,
                               const QColor& bgColor, bool multicast, QObject* object, int number) {
    assertMainThread();
    if (const int state = sessionState()) return state;
    const QStringList pieces = email.split(',');
    // The text is split just for a multicast that contains a comma: "ann,bob" becomes two
    // addresses and adds the multicast flag. Otherwise the whole string goes out as one address,
    // commas included.
    const bool several = multicast && pieces.size() > 1;
    WireAddresses addresses(several ? pieces : QStringList{email});
    WireRtf wireRtf(rtf, colourNumber(bgColor));
    const unsigned int flags = several ? (kMessageFlags | ZOLM_MSG_MULTICAST) : kMessageFlags;
    // The string made from `text` lasts until the end of this statement, which covers the call.
    // The addresses and the rich text are reached through stored pointers and so need named
    // owners.
    const int seq = dovSendMessage(pcon_, addresses.count(), addresses.data(), flags,
                                   KivWireText::utf8(text).c_str(), &wireRtf.record);
    // `email` is recorded unsplit, so a multicast is one request that carries its full list of
    // recipients.
    return recorded(seq, object, RequestMessage, email, {}, number);
}

int KivConnection::sendAuthMessage(const QString& text, const QString& email) {
    assertMainThread();
    if (const int state = sessionState()) return state;
    WireAddresses addresses({email});
    // No request is recorded, and the core's result goes back as it is: success is any value from
    // 0 up, not just DOV_OK as with the methods that end in recorded().
    return dovSendMessage(pcon_, 1, addresses.data(), ZOLM_MSG_AUTHORIZE,
                          KivWireText::utf8(text).c_str(), nullptr);
}

// The object parameter is unnamed because no request is recorded for it to receive. The result is
// the core's own, as in sendAuthMessage().
int KivConnection::reportSpam(const QString& text, const QString& email, const QByteArray& rtf,
                              const QColor& bgColor, QObject*) {
    assertMainThread();
    if (const int state = sessionState()) return state;
    WireAddresses addresses({email});
    WireRtf wireRtf(rtf, colourNumber(bgColor));
    return dovSendMessage(pcon_, 1, addresses.data(), kSpamFlags, KivWireText::utf8(text).c_str(),
                          &wireRtf.record);
}

int KivConnection::sendSMS(const QString& text, const QString& phone, QObject*) {
    assertMainThread();
    if (const int state = sessionState()) return state;
    const int result =
        dovSendSMS(pcon_, 0, KivWireText::utf8(phone).c_str(), KivWireText::utf8(text).c_str());
    // No request is filed under the positive number, so it is folded into DOV_OK and callers can
    // compare with that.
    return result < 0 ? result : DOV_OK;
}

int KivConnection::writeNotify(const QString& email) {
    assertMainThread();
    if (const int state = sessionState()) return state;
    // An address that ascii() cannot convert ends the call before anything is sent. The named
    // optional also owns the bytes that the pointer array below refers to, so it must live through
    // the core call.
    std::optional<std::string> address = KivWireText::ascii(email);
    if (!address) return DOV_WRONG_PARAMETER;
    char* addresses[] = {address->data()};
    return dovSendMessage(pcon_, 1, addresses, ZOLM_MSG_TYPING, " ", nullptr);
}

int KivConnection::wakeup(const QString& email) {
    assertMainThread();
    if (const int state = sessionState()) return state;
    std::optional<std::string> address = KivWireText::ascii(email);
    if (!address) return DOV_WRONG_PARAMETER;
    char* addresses[] = {address->data()};
    // A single space serves as both the rich and the plain text. Colour 0 is black in the packing
    // of colourNumber().
    WireRtf wireRtf(" ", 0);
    return dovSendMessage(pcon_, 1, addresses, ZOLM_MSG_WAKEUP | ZOLM_MSG_RTF, " ",
                          &wireRtf.record);
}

int KivConnection::searchContact(const TDovSearch& criteria, QObject* object) {
    assertMainThread();
    if (const int state = sessionState()) return state;
    return recorded(dovSearchRequest(pcon_, &criteria), object, RequestSearch);
}

int KivConnection::addGroup(const QString& name, int position, QObject* object) {
    assertMainThread();
    if (const int state = sessionState()) return state;
    // A group is added through the same core call as a contact and is marked by the group flag.
    // Its name takes the place of the nick in addContact(), while the address stays empty and the
    // group number 0.
    const int seq = dovAddContact(pcon_, groupFlags(position), "", 0, "",
                                  KivWireText::utf8(name).c_str(), nullptr, "", 0);
    return recorded(seq, object, RequestAddGroup, name);
}

int KivConnection::modifyGroup(int groupId, int type, const QString& name, int position,
                               QObject* object) {
    assertMainThread();
    if (const int state = sessionState()) return state;
    unsigned int flags = groupFlags(position);
    // Removal is a modification with one more flag, so name and position are sent with it too.
    // `type` does double duty: it selects the removal here and is the request type recorded below.
    if (type == RequestRemoveGroup) flags |= CONTACT_FLAG_REMOVED;
    const auto id = static_cast<unsigned int>(groupId);
    // The group's id is passed twice, in the places where modifyContact() puts the contact's id
    // and its group's id.
    const int seq = dovModifyContact(pcon_, id, flags, id, "", KivWireText::utf8(name).c_str(), "");
    return recorded(seq, object, type);
}

int KivConnection::addContact(const QString& email, int group, unsigned int flags,
                              const QString& nick, const QString& message, const QString& ownNick,
                              QObject* object) {
    assertMainThread();
    if (const int state = sessionState()) return state;
    // The address has to be ASCII, while the nick, the own nick and the message go through utf8().
    // A failure here leaves nothing sent or recorded.
    std::optional<std::string> contact = KivWireText::ascii(email);
    if (!contact) return DOV_WRONG_PARAMETER;
    // The own nick travels as UTF-16 inside the request: any character goes.
    const int seq = dovAddContact(pcon_, flags, KivWireText::utf8(ownNick).c_str(),
                                  static_cast<unsigned int>(group), contact->c_str(),
                                  KivWireText::utf8(nick).c_str(), nullptr,
                                  KivWireText::utf8(message).c_str(), 0);
    // The flag is tested as a bit, so it decides the request type whatever other flags are set
    // with it.
    const int kind = (flags & CONTACT_FLAG_VIS1) ? RequestAddIgnoredContact : RequestAddContact;
    return recorded(seq, object, kind, email, nick, group);
}

int KivConnection::addPhoneContact(const QStringList& phones, const QString& nick,
                                   QObject* object) {
    assertMainThread();
    if (const int state = sessionState()) return state;
    // A phone contact has no address: the word "phone" stands in its place, as modifyContact()
    // does for a null address. The numbers travel as one string, so 111 and 222 become "111,222".
    const int seq = dovAddContact(pcon_, CONTACT_FLAG_PHONE, " ", kPhoneContactGroup, "phone",
                                  KivWireText::utf8(nick).c_str(),
                                  KivWireText::utf8(phones.join(',')).c_str(), " ", 0);
    // The record holds a null address and -1 where addContact() stores the group, not
    // kPhoneContactGroup.
    return recorded(seq, object, RequestAddContact, {}, nick, -1);
}

int KivConnection::moveToGroup(int contactId, int groupId, const QString& eMail,
                               const QString& name, const QStringList& /*phonesList*/,
                               QObject* object) {
    // A null address is made empty first, because modifyContact() would send a null one as
    // "phone". renameContact() does the same and differs in the request type.
    return modifyContact(contactId, groupId, 0, eMail.isNull() ? QString("") : eMail, name, " ",
                         RequestMoveContact, 0, object);
}

int KivConnection::renameContact(int contactId, int groupId, const QString& eMail,
                                 const QString& name, const QStringList& /*phonesList*/,
                                 QObject* object) {
    return modifyContact(contactId, groupId, 0, eMail.isNull() ? QString("") : eMail, name, " ",
                         RequestRenameContact, 0, object);
}

int KivConnection::modifyContact(int contactId, int groupId, unsigned int flags,
                                 const QString& eMail, const QString& name,
                                 const QString& phonesList, int reqType, int intParam1,
                                 QObject* object) {
    assertMainThread();
    if (const int state = sessionState()) return state;
    // Null and empty differ here: a null address is sent as "phone", an empty one stays empty. The
    // phone list must be ASCII as well, and if either conversion fails nothing is sent.
    std::optional<std::string> contact =
        KivWireText::ascii(eMail.isNull() ? QStringLiteral("phone") : eMail);
    std::optional<std::string> phones = KivWireText::ascii(phonesList);
    if (!contact || !phones) return DOV_WRONG_PARAMETER;
    const int seq = dovModifyContact(pcon_, static_cast<unsigned int>(contactId), flags,
                                     static_cast<unsigned int>(groupId), contact->c_str(),
                                     KivWireText::utf8(name).c_str(), phones->c_str());
    // The record keeps the type, the sequence number and `intParam1`, but neither the address nor
    // the name.
    return recorded(seq, object, reqType, {}, {}, intParam1);
}

/*
 * Turns a wire status word and its URI into one application number, and that number into a picture
 * name. The two steps meet in the range 13 to 62: the URI parser yields only those numbers of it
 * that have a picture in the table, so the offset in one and the order of the other must change
 * together. Nothing here keeps state. An unrecognized URI falls back to offline, and a number
 * without a picture falls back to the gray one.
 */
#include "KivContactStatus.h"

#include <array>

namespace KivContactStatus {

namespace {

constexpr uint32_t kWireInvisibleFlag = 0x80000000u;
constexpr uint32_t kWireUserDefined = 4;

// Pictures of the user-defined statuses 13..62; empty where none exists.
constexpr std::array<const char*, kLastUserStatus - kFirstUserStatus + 1> kUserStatusImages = {
    "boleu",
    "doma",
    "em",
    "gde_ia",
    "gizn_gavno",
    "gotovlu",
    "gulau",
    "ia_inoplanet_razum",
    "ia_krivetko",
    "ia_poteralsa",
    "ia_soshl_asuma",
    "ia_utko",
    "igrau",
    "kuru",
    "na_rabote",
    "na_vstreche",
    "pivo",
    "pu_kofe",
    "rabotau",
    "splu",
    "telefon",
    "",
    "v_institute",
    "v_shkole",
    "vi_oshiblis_nomerom",
    "s0001",
    "s0002",
    "",
    "s0004",
    "s0005",
    "s0006",
    "s0007",
    "s0008",
    "s0009",
    "s0010",
    "s0011",
    "s0012",
    "s0013",
    "s0014",
    "s0015",
    "s0016",
    "s0017",
    "cherep",
    "rocket",
    "kut1",
    "s0018",
    "s0020",
    "belka",
    "star",
    "music1"};

int fromUserDefinedUri(const QString& uri) {
    if (uri == u"status_dnd") return kDoNotDisturb;
    if (uri == u"status_chat") return kFreeForChat;
    const QString prefix = QStringLiteral("status_");
    if (!uri.startsWith(prefix)) return kOffline;
    const QString digits = uri.mid(prefix.size());
    // Exactly a decimal number: no sign, no spaces, no leading zeros.
    if (digits.isEmpty() || digits.size() > 2 || (digits.size() > 1 && digits[0] == u'0'))
        return kOffline;
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return kOffline;
    const int n = digits.toInt();
    // 25 and 31 are the gaps of kUserStatusImages: adding 9 would give 34 and 40, whose entries at
    // index 21 and 27 are empty. The ends map 4 to 13 and 53 to 62.
    if (n < 4 || n > 53 || n == 25 || n == 31) return kOffline;
    return n + 9;
}

}  // namespace

int fromWire(uint32_t wireStatus, const QString& uri) {
    // The flag is tested first because it overrides whatever the lower bits say; with it out of
    // the way, the cast in the default branch cannot turn negative.
    if (wireStatus & kWireInvisibleFlag) return kInvisible;
    switch (wireStatus) {
        case 0:
            return kOffline;
        case 1:
            return kOnline;
        case 2:
            return kAway;
        case 3:
            return kOffline;
        case kWireUserDefined:
            return fromUserDefinedUri(uri);
        default:
            return static_cast<int>(wireStatus);
    }
}

bool isUserStatus(int status) {
    return status >= kFirstUserStatus && status <= kLastUserStatus;
}

QString imageName(int status) {
    switch (status) {
        case 0:
        case kOffline:
            return QStringLiteral("status_offline");
        case kOnline:
            return QStringLiteral("status_online");
        case kAway:
            return QStringLiteral("status_away");
        case kDoNotDisturb:
            return QStringLiteral("status_dnd");
        case kFreeForChat:
            return QStringLiteral("status_ffc");
        case kInvisible:
            return QStringLiteral("status_invisible");
        case kConnecting:
            return QStringLiteral("status_connecting");
        case kPhone:
            return QStringLiteral("status_phone");
        default:
            break;
    }
    if (isUserStatus(status)) {
        const char* name = kUserStatusImages[static_cast<size_t>(status - kFirstUserStatus)];
        // Gaps are empty strings, not null pointers, so the first character tells them apart. An
        // entry left out at the end of the table would be null and break this read.
        if (*name) return QString::fromLatin1(name);
    }
    return QStringLiteral("status_gray");
}

QString imageNameAligned(int status) {
    return imageName(status) + QStringLiteral("_a");
}

}  // namespace KivContactStatus

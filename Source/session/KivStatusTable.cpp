/*
 * Translates between the application's status numbers and the wire word with its URI, without
 * keeping any state. Several statuses share the word ZOLM_STATUS_URI, so a sender needs statusInt
 * and statusUri for the same number. In the other direction appStatus goes by the word first and
 * reads the URI only for that shared word.
 */
#include "KivStatusTable.h"

#include "packet.h"

namespace {

constexpr int kFirstUserStatus = 13;
constexpr int kLastUserStatus = 62;
// User-defined statuses are "status_N" with N = app status - 9.
constexpr int kUserUriOffset = 9;
// Numbers inside the user range that are not statuses.
bool isGap(int status) {
    return status == 34 || status == 40;
}

const QString kNoUri = QStringLiteral(" ");

}  // namespace

namespace KivStatusTable {

// The gaps count as inside the range here; statusUri and appStatus exclude them with isGap.
bool isUserStatus(int status) {
    return status >= kFirstUserStatus && status <= kLastUserStatus;
}

quint32 statusInt(int status) {
    switch (status) {
        case 1:
            return ZOLM_STATUS_ONLINE;
        case 2:
            return ZOLM_STATUS_AWAY;
        case 5:
        case 6:
            return ZOLM_STATUS_URI;
        case 7:
            return ZOLM_STATUS_FLAG_INVISIBLE | ZOLM_STATUS_ONLINE;
        case 9:
            return ZOLM_STATUS_OFFLINE;
        default:
            return isUserStatus(status) ? ZOLM_STATUS_URI : static_cast<quint32>(status);
    }
}

QString statusUri(int status) {
    switch (status) {
        case 1:
            return QStringLiteral("STATUS_ONLINE");
        case 2:
            return QStringLiteral("STATUS_AWAY");
        case 5:
            return QStringLiteral("status_dnd");
        case 6:
            return QStringLiteral("status_chat");
        case 7:
            return QStringLiteral("STATUS_INVISIBLE");
        case 9:
            return QString("");
        default:
            if (!isUserStatus(status) || isGap(status)) return kNoUri;
            // The first user status, 13, gives "status_4" and the last, 62, gives "status_53".
            return QStringLiteral("status_%1").arg(status - kUserUriOffset);
    }
}

int statusTitleString(int status) {
    switch (status) {
        case 1:
            return 351;
        case 2:
            return 352;
        case 5:
            return 354;
        case 6:
            return 355;
        case 7:
            return 353;
        case 9:
            return 350;
        default:
            return 0;
    }
}

int appStatus(quint32 wireStatus, const QString& uri) {
    // Tested before the switch because statusInt combines this flag with the online word, and the
    // sum would match no case.
    if (wireStatus & ZOLM_STATUS_FLAG_INVISIBLE) return 7;
    switch (wireStatus) {
        case ZOLM_STATUS_OFFLINE:
        case 3:
            return 9;
        case ZOLM_STATUS_ONLINE:
            return 1;
        case ZOLM_STATUS_AWAY:
            return 2;
        case ZOLM_STATUS_URI:
            break;
        default:
            return static_cast<int>(wireStatus);
    }
    if (uri == QLatin1String("status_dnd")) return 5;
    if (uri == QLatin1String("status_chat")) return 6;
    for (int status = kFirstUserStatus; status <= kLastUserStatus; ++status) {
        // Comparing with statusUri keeps both directions in step: "status_4" is found at 13.
        // Without the gap test a URI of " " would match 34.
        if (!isGap(status) && uri == statusUri(status)) return status;
    }
    // A URI that matches no status is shown as offline.
    return 9;
}

}  // namespace KivStatusTable

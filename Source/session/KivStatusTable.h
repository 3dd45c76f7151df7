// The application's status numbers and what travels on the wire for them:
// 1 online, 2 away, 5 do not disturb, 6 free for chat, 7 invisible,
// 8 connecting, 9 (and 0) offline, 10 and 11 the grey states, 12 phone
// contact, 13 to 62 the user-defined statuses.
#pragma once

#include <QString>

namespace KivStatusTable {

// The wire status word for an application status.
quint32 statusInt(int status);
// The status URI sent with it: "" for offline, " " for display-only and
// unknown numbers.
QString statusUri(int status);
// The language string that names the status, or 0 when it has none.
int statusTitleString(int status);

bool isUserStatus(int status);

// The application status of a contact from its wire status and URI (the
// inverse of the above for every status the application sends).
int appStatus(quint32 wireStatus, const QString& uri);

}  // namespace KivStatusTable

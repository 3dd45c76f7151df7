// Application status numbers of contacts: 1 online, 2 away, 5 do not
// disturb, 6 free for chat, 7 invisible, 8 connecting, 9 (and 0) offline,
// 10 not authorized, 11 temporary contact, 12 phone contact, 13 to 62
// user-defined. Conversions from the wire and the names of status pictures.
#pragma once

#include <QString>

#include <cstdint>

namespace KivContactStatus {

constexpr int kOnline = 1;
constexpr int kAway = 2;
constexpr int kDoNotDisturb = 5;
constexpr int kFreeForChat = 6;
constexpr int kInvisible = 7;
constexpr int kConnecting = 8;
constexpr int kOffline = 9;
constexpr int kNotAuthorized = 10;
constexpr int kTemporary = 11;
constexpr int kPhone = 12;
constexpr int kFirstUserStatus = 13;
constexpr int kLastUserStatus = 62;

// The application status for a wire status word and its status URI (empty
// when none came).
int fromWire(uint32_t wireStatus, const QString& uri);

bool isUserStatus(int status);

// The name of the status picture among the application's resources; the
// aligned form has "_a" appended.
QString imageName(int status);
QString imageNameAligned(int status);

}  // namespace KivContactStatus

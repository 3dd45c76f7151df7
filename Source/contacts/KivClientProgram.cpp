/*
 * Turns a user-agent text into display text and an icon name. The text is cut at spaces into
 * items, and each item gives the part after its equals sign. Items are told apart by position, not
 * by key: the first is taken as the client, the second as the version, the third as the build. One
 * fixed table then links a client name to its language text and icon, and no state is kept between
 * calls.
 */
#include "KivClientProgram.h"

#include <QStringList>

#include "KivTextFormat.h"
#include "string_numbers.h"

namespace KivClientProgram {

namespace {

struct KnownClient {
    const char* name;
    uint16_t text;
    const char* image;
};

constexpr KnownClient kKnownClients[] = {
    {"desktop", lng::kClientWindows, "client_type_win"},
    {"macvesk", lng::kClientOwn, "client_type_mac"},
    {"mobile", lng::kClientMobile, "client_type_java"},
    {"webchat", lng::kClientWeb, "client_type_web"},
    {"webmail", lng::kClientWebMail, "client_type_web"},
};

// The match is exact and case-sensitive. The pointer refers to the constant table, so it stays
// valid and must not be deleted.
const KnownClient* find(const QString& clientName) {
    for (const KnownClient& client : kKnownClients)
        if (clientName == QLatin1String(client.name)) return &client;
    return nullptr;
}

QString trimQuotes(QString text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u'"') ++begin;
    while (end > begin && text[end - 1] == u'"') --end;
    return text.mid(begin, end - begin);
}

// Repeated spaces yield no empty items, which would shift the positions displayText reads.
QStringList items(const QString& userAgent) {
    return userAgent.split(u' ', Qt::SkipEmptyParts);
}

}  // namespace

QString value(const QString& item) {
    const qsizetype equals = item.indexOf(u'=');
    if (equals < 0) return QString();
    return trimQuotes(item.mid(equals + 1));
}

QString name(const QString& userAgent) {
    const QStringList parts = items(userAgent);
    return parts.isEmpty() ? QString() : value(parts.first());
}

QString displayText(const QString& userAgent, const KivTextLookup& text) {
    if (userAgent.isEmpty()) return QString();
    const QStringList parts = items(userAgent);
    // A text of spaces alone gets here: it is not empty but has no items, so it shows as unknown.
    if (parts.isEmpty()) return text(lng::kClientUnknown);
    const KnownClient* client = find(value(parts[0]));
    // An unlisted client is shown as unknown but still gets its version and build.
    QString result = text(client ? client->text : uint16_t{lng::kClientUnknown});
    const QString version = parts.size() > 1 ? value(parts[1]) : QString();
    const QString build = parts.size() > 2 ? value(parts[2]) : QString();
    if (!version.isEmpty())
        result += KivTextFormat::fill(text(lng::kClientVersionFormat), {version});
    if (!build.isEmpty()) result += KivTextFormat::fill(text(lng::kClientBuildFormat), {build});
    return result;
}

QString imageName(const QString& clientName) {
    const KnownClient* client = find(clientName);
    return client ? QString::fromLatin1(client->image) : QString();
}

}  // namespace KivClientProgram

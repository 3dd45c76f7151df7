// The address that opens a page of the service already signed in: the
// web-sign-in endpoint with the own address, the web-session ticket and the
// page as its query.
#pragma once

#include <QString>
#include <QUrl>

struct KivWebSignIn {
    // The sign-in endpoint (scheme, host, port and path).
    QString endpoint;
    // Sends the page address as it is instead of percent-encoding it, for a
    // service that wants it so.
    bool sendPageUnencoded = false;

    // Each value is percent-encoded, so that "&", "=" or "#" in it cannot
    // change what the query says.
    QUrl url(const QString& ownEmail, const QString& ticket, const QString& page) const;
};

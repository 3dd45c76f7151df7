// The groups of global options as plain records, each field holding its
// default. The settings controller owns the live values and hands out copies.
#pragma once

#include "KivServiceDomains.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct KivCommonSettings {
    bool awayWhenIdle = false;
    quint16 idleTime = 10;  // minutes
    bool awayWhenLock = false;
    bool awayWhenScreenSaver = false;
    bool autoStart = true;
    bool notifyAboutClient = true;  // send the client's name, version and build at sign-in

    bool operator==(const KivCommonSettings&) const = default;
};

// Proxy kinds of `connProxy`.
enum KivProxyKind {
    KivProxyNone = 0,
    KivProxySocks4 = 1,
    KivProxySocks5 = 2,
    KivProxyHttp = 3,
    KivProxyHttps = 4
};

struct KivConnectionSettings {
    int connProxy = KivProxyNone;
    QString connServer;  // proxy host
    quint16 connPort = 0;
    bool connAuth = false;
    QString connUsername;
    QString connPassword;  // kept in the secret store, never in the data file

    bool operator==(const KivConnectionSettings&) const = default;
};

struct KivMessagesSettings {
    bool msTabsInMessageWindow = true;
    bool msLoadHistoryInMessageWindow = true;
    int msLoadHistoryMessagesCount = 6;
    bool msSaveMessagesInArchive = true;
    bool msShowLastMessagesFirst = true;
    bool msNotifyAboutWriting = true;
    bool msOpenWindowOnMessage = false;
    bool msUseEnterToSend = false;
    bool msUseEnterEnterToSend = false;
    bool msUseCommandEnterToSend = true;  // Ctrl+Return
    bool msUseCommandSToSend = true;      // Alt+S
    bool msCloseWindowAfterMessageSent = false;
    bool msGraphicalSmiles = true;

    bool operator==(const KivMessagesSettings&) const = default;
};

struct KivContactsSettings {
    bool csStayOnTop = false;
    bool csOnlineContactsOnly = false;
    bool csNoPhoto = false;
    bool csSortByGroups = true;
    bool csSortAlphabetically = true;
    bool csSortByStatus = false;  // never together with csSortAlphabetically
    bool csStickyWindow = true;

    bool operator==(const KivContactsSettings&) const = default;
};

struct KivNotificationsSettings {
    static constexpr const char* kDefaultSound = "default";  // the built-in sound

    int soundScheme = 1;  // 0 no sounds, 1 built-in sounds, 2 the files below
    QString pathNewMail = QString::fromLatin1(kDefaultSound);
    QString pathIncomingAuthRequest = QString::fromLatin1(kDefaultSound);
    QString pathIncomingMessage = QString::fromLatin1(kDefaultSound);
    QString pathOutgoing = QString::fromLatin1(kDefaultSound);
    QString pathBuzz = QString::fromLatin1(kDefaultSound);
    bool notifyBirthday = true;
    bool notifyBirthdayEveryConnect = true;
    bool notifyBirthdayEveryHours = true;
    int notifyBirthdayDays = 3;
    int notifyBirthdayHours = 6;
    bool popupStatus = true;
    bool popupMessage = true;
    bool popupLetter = true;

    bool operator==(const KivNotificationsSettings&) const = default;
};

struct KivAntispamSettings {
    int type = 1;

    bool operator==(const KivAntispamSettings&) const = default;
};

struct KivLanguageSettings {
    int lngLanguage = 0;  // index of the interface language (KivLanguage::nameForIndex)

    bool operator==(const KivLanguageSettings&) const = default;
};

// Where the service lives. Every value is a host name, optionally with
// ":port"; the defaults lie under an example domain and a deployment (or a
// test against the local stand-in) sets its own. The owner hands them to the
// connection facade and the core.
struct KivServiceSettings {
    QString brokerHost = QStringLiteral("broker.quorla.example");
    int brokerPort = 0;                                           // 0: the standard ports
    QString smsGateway = QStringLiteral("sms@quorla.example");    // pseudo-sender of SMS receipts
    QString webAuthHost = QStringLiteral("auth.quorla.example");  // web sign-in with a ticket
    bool webAuthPageAsIs = false;  // put the page into the sign-in address without escaping it
    QString webHost = QStringLiteral("www.quorla.example");  // help and client pages
    QString reachabilityHost = QStringLiteral("www.quorla.example");
    QString pictureHost = QStringLiteral("avatars.quorla.example");
    QString webmailHost = QStringLiteral("mail.quorla.example");
    QString redirectHost = QStringLiteral("r.quorla.example");  // click-counting redirector
    QString socialHost = QStringLiteral("my.quorla.example");
    QString blogHost = QStringLiteral("blogs.quorla.example");
    QString photoHost = QStringLiteral("photo.quorla.example");
    QString videoHost = QStringLiteral("video.quorla.example");
    QString cardsHost = QStringLiteral("cards.quorla.example");
    QString horoscopeHost = QStringLiteral("horoscope.quorla.example");
    QString chatDomain = QStringLiteral("chat.quorla.example");
    QString updateHost = QStringLiteral("update.quorla.example");  // the update description
    // The publisher's Ed25519 public key (base64 of its 32 raw bytes) that
    // every downloaded update must be signed with; none: no update installs.
    QString updatePublicKey;
    // The public mail domains offered at sign-in and the corporate one; an
    // address is accepted only at one of these.
    QStringList publicMailDomains = KivServiceDomains::defaults().publicDomains;
    QString corporateMailDomain = KivServiceDomains::defaults().corporateDomain;

    // The domains checked (a damaged list gives the defaults).
    KivServiceDomains mailDomains() const {
        return KivServiceDomains::fromSettings(publicMailDomains.join(u','), corporateMailDomain);
    }
    // "http://" + host + path: the form of every page address of the service.
    static QString httpUrl(const QString& host, const QString& path) {
        return QStringLiteral("http://") + host + path;
    }

    bool operator==(const KivServiceSettings&) const = default;
};

// The client's command line: the data root for a portable profile, the broker
// or server for this run, an account to sign in to with its password read
// from a file (for scripts), and the one positional argument the launcher
// passes after an update ("updated").
#pragma once

#include <QString>
#include <QStringList>

struct KivHostPort {
    QString host;
    int port = 0;
    bool isSet() const { return !host.isEmpty(); }
};

struct KivCommandLine {
    QString dataRoot;
    KivHostPort broker;
    KivHostPort server;
    QString login;
    QString passwordFile;
    QString screenshot;  // save the main window here once the list shows, then quit
    bool updated = false;
    bool helpRequested = false;
    QString error;  // not empty: the command line is wrong; `error` says why
    QString helpText;

    static KivCommandLine parse(const QStringList& arguments);
    // "host:port" with a port from 1 to 65535; none when it is not that.
    static bool parseHostPort(const QString& text, KivHostPort& result);
};

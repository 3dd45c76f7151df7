// Opening web pages and mail links in the user's programs. Only http, https,
// ftp and mailto leave the client: a link from a server or a peer can never
// start a program, open a local file or run script through another scheme.
#pragma once

#include <QString>
#include <QUrl>

class KivUrlOpener {
  public:
    // A well-formed URL of an allowed scheme; http, https and ftp need a host.
    static bool isAllowed(const QUrl& url);
    // Opens an allowed URL with the desktop's handler; false when refused or
    // when the desktop could not open it.
    static bool open(const QUrl& url);
    // The text of a finished address: characters that a URL cannot hold
    // (spaces, quotes, non-ASCII letters...) are percent-escaped in UTF-8;
    // reserved characters and existing escapes stay, so the address keeps
    // its structure.
    static QString escapeUrlText(const QString& text);
    // One value placed inside an address (a query value, a path segment):
    // everything but letters, digits and "-._~" is percent-escaped in UTF-8.
    static QString percentEncode(const QString& component);
};

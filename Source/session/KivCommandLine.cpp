/*
 * Describes the options to Qt's parser, copies their values into a plain result and then checks
 * the combinations Qt cannot check. Mistakes are reported through `error` and nothing here exits
 * or prints, so the caller has to look at `error` and `helpRequested` before using the other
 * fields.
 */
#include "KivCommandLine.h"

#include <QCommandLineParser>

// Splits at the last colon, so "[::1]:443" gives host "::1" and port 443. `result` is written only
// on success.
bool KivCommandLine::parseHostPort(const QString& text, KivHostPort& result) {
    const qsizetype colon = text.lastIndexOf(':');
    // Covers both a missing colon (-1) and an empty host (0).
    if (colon <= 0) return false;
    bool ok = false;
    const int port = text.mid(colon + 1).toInt(&ok);
    if (!ok || port < 1 || port > 65535) return false;
    QString host = text.left(colon);
    // The brackets are dropped before the empty check, so "[]:80" is refused as well.
    if (host.startsWith('[') && host.endsWith(']')) host = host.mid(1, host.size() - 2);
    if (host.isEmpty() || host.contains(' ')) return false;
    result = {host, port};
    return true;
}

KivCommandLine KivCommandLine::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Kiv, a messaging client for Quorla mail accounts.");
    const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
    const QCommandLineOption dataRoot("data-root", "Keep settings, history and pictures in DIR.",
                                      "DIR");
    const QCommandLineOption broker(
        "broker", "Ask this connection broker for the server (this run only).", "HOST:PORT");
    const QCommandLineOption server(
        "server", "Connect to this messaging server directly (this run only).", "HOST:PORT");
    const QCommandLineOption login("login", "Sign in to this account at start.", "EMAIL");
    const QCommandLineOption passwordFile(
        "password-file", "Read the password for --login from the first line of FILE.", "FILE");
    const QCommandLineOption screenshot(
        "screenshot", "Save a picture of the main window to FILE once the contact list shows, then quit.",
        "FILE");
    parser.addOptions({help, dataRoot, broker, server, login, passwordFile, screenshot});
    parser.addPositionalArgument("updated", "Given by the launcher after an update.", "[updated]");

    KivCommandLine result;
    // Taken before parsing, so the help text is filled in even when the arguments are wrong.
    result.helpText = parser.helpText();
    // parse() treats the first argument as the program name. On failure the remaining fields keep
    // their defaults, `helpRequested` included.
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    result.helpRequested = parser.isSet(help);
    result.dataRoot = parser.value(dataRoot);
    // The checks from here on do not stop at a mistake: each one overwrites `error`, so the last
    // failed check is the one reported.
    if (parser.isSet(broker) && !parseHostPort(parser.value(broker), result.broker))
        result.error = "--broker needs HOST:PORT";
    if (parser.isSet(server) && !parseHostPort(parser.value(server), result.server))
        result.error = "--server needs HOST:PORT";
    if (parser.isSet(broker) && parser.isSet(server))
        result.error = "give either --broker or --server";
    result.login = parser.value(login);
    result.passwordFile = parser.value(passwordFile);
    result.screenshot = parser.value(screenshot);
    // The two tests differ when exactly one of the values is empty. An option given with an empty
    // value counts as absent.
    if (result.passwordFile.isEmpty() != result.login.isEmpty())
        result.error = "--login and --password-file go together";
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1 || (positional.size() == 1 && positional.first() != "updated"))
        result.error = "unknown argument: " + positional.join(' ');
    result.updated = positional.size() == 1 && positional.first() == "updated";
    return result;
}

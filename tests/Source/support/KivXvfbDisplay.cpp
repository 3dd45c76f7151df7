/*
 * Starts the server in the constructor and blocks until it reports its display number. display_ is
 * set only at the very end, so an empty one marks a failed start, with the reason in error_.
 */
#include "KivXvfbDisplay.h"

using namespace std::chrono_literals;

KivXvfbDisplay::KivXvfbDisplay(QSize screen) {
    // -displayfd makes the server choose a free display number and print it
    // once it accepts connections.
    const QString geometry = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height());
    if (!server_.start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
             QStringLiteral("0"), geometry, QStringLiteral("-nolisten"), QStringLiteral("tcp")})) {
        error_ = server_.error();
        return;
    }
    // A time-out or an early exit gives an empty line, which toInt() refuses, so both end in the
    // error branch below.
    const QString number = server_.readLine(20s);
    bool ok = false;
    number.toInt(&ok);
    if (!ok) {
        error_ = QStringLiteral("Xvfb printed no display number: ") +
                 QString::fromUtf8(server_.process().readAllStandardError());
        server_.stop();
        return;
    }
    display_ = QLatin1Char(':') + number;
}

QProcessEnvironment KivXvfbDisplay::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    // Toolkits may prefer Wayland while this variable is set, and the helper would then miss the
    // virtual display.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

void KivXvfbDisplay::exportDisplay() const {
    qputenv("DISPLAY", display_.toUtf8());
}

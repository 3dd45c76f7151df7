// How long the user has not touched the keyboard or mouse. On X11 the X
// server's screen-saver extension knows; on Wayland the compositor's idle
// monitor (GNOME) or the freedesktop screen saver (KDE and others) answers
// over the session bus. Without any of them the user is never idle.
#pragma once

#include <QDBusConnection>
#include <QString>

#include <chrono>
#include <memory>

class KivIdleTime {
  public:
    enum class Source { none, x11, mutter, screenSaver };

    // `x11Display`: the X display to ask ("" for none). On a Wayland session
    // (WAYLAND_DISPLAY set) the X server only sees its own clients, so the
    // bus is asked instead.
    explicit KivIdleTime(const QString& x11Display = qEnvironmentVariable("DISPLAY"),
                         QDBusConnection sessionBus = QDBusConnection::sessionBus());
    ~KivIdleTime();
    KivIdleTime(const KivIdleTime&) = delete;
    KivIdleTime& operator=(const KivIdleTime&) = delete;

    Source source() const { return source_; }
    // Zero when there is no source or it did not answer. A bus source answers
    // within a short limit, so a stuck service never holds up the caller.
    std::chrono::milliseconds idleTime();

  private:
    struct X11;

    void chooseBusSource();
    std::chrono::milliseconds askBus();

    std::unique_ptr<X11> x11_;
    QDBusConnection bus_;
    Source source_ = Source::none;
};

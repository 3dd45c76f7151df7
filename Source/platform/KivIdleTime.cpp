/*
 * Picks one source of idle time in the constructor and keeps to it for the life of the object. The
 * X11 extension is tried first unless the session is Wayland; otherwise the bus services are
 * probed in table order and the first that answers is kept. Later calls ask just that source, and
 * a failure then reads as zero idle time without trying another.
 */
#include "KivIdleTime.h"

#include <QDBusMessage>
#include <QDBusReply>

#include <optional>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// Applies to each call, and the calls block: probing both services can hold up the constructor for
// about 500 ms.
constexpr int kBusLimitMs = 250;

struct BusSource {
    KivIdleTime::Source source;
    const char* service;
    const char* path;
    const char* interface;
    const char* method;
};

// The order is the order of preference when probing.
const BusSource kBusSources[] = {
    {KivIdleTime::Source::mutter, "org.gnome.Mutter.IdleMonitor",
     "/org/gnome/Mutter/IdleMonitor/Core", "org.gnome.Mutter.IdleMonitor", "GetIdletime"},
    {KivIdleTime::Source::screenSaver, "org.freedesktop.ScreenSaver",
     "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "GetSessionIdleTime"},
};

const BusSource* busSource(KivIdleTime::Source source) {
    for (const BusSource& candidate : kBusSources)
        if (candidate.source == source) return &candidate;
    // Sources none and x11 have no row, so they end here.
    return nullptr;
}

// The idle time in milliseconds from one source's answer (64 or 32 bits).
std::optional<qulonglong> callIdle(QDBusConnection& bus, const BusSource& source) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(source.service), QString::fromLatin1(source.path),
        QString::fromLatin1(source.interface), QString::fromLatin1(source.method));
    QDBusMessage reply = bus.call(call, QDBus::Block, kBusLimitMs);
    // An error reply and a timeout both give an empty result, which callers can tell from a real
    // answer of zero.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    bool ok = false;
    const qulonglong value = reply.arguments().first().toULongLong(&ok);
    if (!ok) return {};
    return value;
}

}  // namespace

struct KivIdleTime::X11 {
    Display* display = nullptr;
    XScreenSaverInfo* info = nullptr;

    // Copes with a half-built object, as when the display opened but the extension is missing. The
    // info is freed before the connection closes.
    ~X11() {
        if (info != nullptr) XFree(info);
        if (display != nullptr) XCloseDisplay(display);
    }
};

KivIdleTime::KivIdleTime(const QString& x11Display, QDBusConnection sessionBus)
    : bus_(std::move(sessionBus)) {
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!wayland && !x11Display.isEmpty()) {
        auto x11 = std::make_unique<X11>();
        x11->display = XOpenDisplay(x11Display.toLocal8Bit().constData());
        int eventBase = 0, errorBase = 0;
        if (x11->display != nullptr &&
            XScreenSaverQueryExtension(x11->display, &eventBase, &errorBase)) {
            x11->info = XScreenSaverAllocInfo();
            if (x11->info != nullptr) {
                // Handed over only when everything worked; on any failure the local pointer closes
                // the display and the bus is tried.
                x11_ = std::move(x11);
                source_ = Source::x11;
                return;
            }
        }
    }
    chooseBusSource();
}

// Defined here because unique_ptr needs the complete X11 type to delete it.
KivIdleTime::~KivIdleTime() = default;

void KivIdleTime::chooseBusSource() {
    if (!bus_.isConnected()) return;
    for (const BusSource& candidate : kBusSources) {
        // Tests whether there was an answer, not its value, so a service that reports 0 for an
        // active user is still chosen.
        if (callIdle(bus_, candidate)) {
            source_ = candidate.source;
            return;
        }
    }
}

std::chrono::milliseconds KivIdleTime::idleTime() {
    if (source_ == Source::x11) {
        if (!XScreenSaverQueryInfo(x11_->display, DefaultRootWindow(x11_->display), x11_->info))
            return std::chrono::milliseconds(0);
        return std::chrono::milliseconds(x11_->info->idle);
    }
    return askBus();
}

std::chrono::milliseconds KivIdleTime::askBus() {
    const BusSource* source = busSource(source_);
    if (source == nullptr) return std::chrono::milliseconds(0);
    const auto idle = callIdle(bus_, *source);
    return std::chrono::milliseconds(idle.value_or(0));
}

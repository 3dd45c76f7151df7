// No Qt headers here: GIO's headers use names that Qt defines as macros.
#include "KivGioSessionBus.h"

#include <gio/gio.h>

void keepGioSessionBusFromEndingTheProcess() {
    // Held for the life of the process: GIO keeps its shared connection only
    // while someone references it, and a new one would end the process again.
    static GDBusConnection* connection = [] {
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (bus != nullptr) g_dbus_connection_set_exit_on_close(bus, FALSE);
        return bus;
    }();
    (void)connection;
}

// The client's entry point: the command line, one client per data root, the
// application and its owner.
#include <QApplication>

#include <cstdio>

#include "KivAppIcon.h"
#include "KivApplicationController.h"
#include "KivCommandLine.h"
#include "KivMainWindow.h"
#include "KivSingleInstance.h"

// The order matters: options are parsed before the data root is claimed, and the claim comes
// before the controller exists, so a second start ends without building the application.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("kiv");
    QApplication::setApplicationDisplayName("Kiv");
    QApplication::setApplicationVersion(KivApplicationController::kVersion);
    QApplication::setDesktopFileName("kiv");
    QApplication::setWindowIcon(KivAppIcon::icon());
    // Closing the last window does not end the event loop; something has to quit explicitly.
    QApplication::setQuitOnLastWindowClosed(false);

    const KivCommandLine options = KivCommandLine::parse(QApplication::arguments());
    if (options.helpRequested) {
        std::fputs(qPrintable(options.helpText), stdout);
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "kiv: %s\n%s", qPrintable(options.error),
                     qPrintable(options.helpText));
        return 2;
    }

    KivSingleInstance instance(KivDataRoot(options.dataRoot).root());
    if (!instance.claim()) {
        if (!instance.error().isEmpty())
            std::fprintf(stderr, "kiv: %s\n", qPrintable(instance.error()));
        // A refused claim without an error text is a normal end with status 0; with one it is
        // status 1.
        return instance.error().isEmpty() ? 0 : 1;
    }

    // Declared after the instance, so it is destroyed first, while the instance object still
    // exists.
    KivApplicationController controller(options);
    QObject::connect(&instance, &KivSingleInstance::activationRequested, &controller,
                     [&controller] { controller.applicationReopened(); });
    QObject::connect(&app, &QApplication::aboutToQuit, &controller,
                     [&controller] { controller.applicationWillTerminate(); });
    // Runs after both connections, so a signal raised during launch already reaches the
    // controller.
    controller.applicationDidFinishLaunching();
    return QApplication::exec();
}

// The client's entry point: the command line, the application and its owner.
#include <QApplication>

#include <cstdio>

#include "KivAppIcon.h"
#include "KivApplicationController.h"
#include "KivCommandLine.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("kiv");
    QApplication::setApplicationDisplayName("Kiv");
    QApplication::setApplicationVersion("1.0");
    QApplication::setDesktopFileName("kiv");
    QApplication::setWindowIcon(KivAppIcon::icon());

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

    KivApplicationController controller(options);
    controller.applicationDidFinishLaunching();
    return QApplication::exec();
}

// crds: the window program. `crds FILE_OR_FOLDER...` lists the paths given once the
// window is up (see start_up_arguments.h).
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>

#include "gui/report/qt_ui_services.h"
#include "gui/window/form1.h"
#include "gui/window/start_up_arguments.h"

#ifndef CRDS_VERSION
#define CRDS_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);  // takes Qt's own options out of the arguments
    const crds::StartUpArguments arguments =
        crds::ParseStartUpArguments(QCoreApplication::arguments().mid(1), QDir::currentPath());
    switch (arguments.action) {
        case crds::StartUpArguments::Action::Help:
            std::fputs(qPrintable(crds::StartUpUsage()), stdout);
            return 0;
        case crds::StartUpArguments::Action::Version:
            std::puts("crds " CRDS_VERSION);
            return 0;
        case crds::StartUpArguments::Action::Error:
            std::fprintf(stderr, "crds: %s\n%s", qPrintable(arguments.error),
                         qPrintable(crds::StartUpUsage()));
            return 2;
        case crds::StartUpArguments::Action::Run:
            break;
    }

    crds::QtUiServices ui;
    crds::Form1 form(ui);
    form.show();
    if (!arguments.paths.isEmpty()) {
        // Once the window shows, so that a long folder walk runs under its busy pointer.
        QTimer::singleShot(0, &form, [&form, paths = arguments.paths] { form.openPaths(paths); });
    }
    return QApplication::exec();
}

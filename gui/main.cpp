// crds: the window program. `crds FILE_OR_FOLDER...` lists the paths given once the
// window is up (see start_up_arguments.h).
#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTimer>
#include <cstdio>

#include "engine/engine.h"
#include "gui/commands/left_run_offer.h"
#include "gui/common/ui_language.h"
#include "gui/report/qt_ui_services.h"
#include "gui/window/form1.h"
#include "gui/window/start_up_arguments.h"

#ifndef CRDS_VERSION
#define CRDS_VERSION "unknown"
#endif

namespace {

// --help and --version answered; false when the program is to run.
bool Answered(const crds::StartUpArguments& arguments, int& exitCode) {
    switch (arguments.action) {
        case crds::StartUpArguments::Action::Help:
            std::fputs(qPrintable(crds::StartUpUsage()), stdout);
            exitCode = 0;
            return true;
        case crds::StartUpArguments::Action::Version:
            std::puts("crds " CRDS_VERSION);
            exitCode = 0;
            return true;
        case crds::StartUpArguments::Action::Error:
            std::fprintf(stderr, "crds: %s\n%s", qPrintable(arguments.error),
                         qPrintable(crds::StartUpUsage()));
            exitCode = 2;
            return true;
        case crds::StartUpArguments::Action::Run:
            break;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version first, so that they answer where no window can be opened;
    // anything else waits until Qt has taken its own options out.
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));
    const crds::StartUpArguments early = crds::ParseStartUpArguments(raw, QString());
    int exitCode = 0;
    if (early.action != crds::StartUpArguments::Action::Error && Answered(early, exitCode))
        return exitCode;

    QApplication app(argc, argv);
    const crds::StartUpArguments arguments =
        crds::ParseStartUpArguments(QCoreApplication::arguments().mid(1), QDir::currentPath());
    if (Answered(arguments, exitCode))
        return exitCode;

    // After --help and the options' errors, which stay English like everything the program
    // prints.
    const crds::UiLanguage language;
    crds::QtUiServices ui;
    {
        // Before the window takes input: what a run cut short left half done.
        crds::Engine engine;
        crds::OfferLeftRuns(ui, nullptr, engine);
    }
    crds::Form1 form(ui);
    form.show();
    if (!arguments.paths.isEmpty()) {
        // Once the window shows, so that a long folder walk runs under its busy pointer.
        QTimer::singleShot(0, &form, [&form, paths = arguments.paths] { form.openPaths(paths); });
    }
    return QApplication::exec();
}

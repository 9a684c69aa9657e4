// crds: the window program.
#include <QApplication>

#include "app/form1.h"
#include "app/qt_ui_services.h"

// Builds the main window on Qt-backed UI services and runs its event loop.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    crds::QtUiServices ui;
    crds::Form1 form(ui);
    form.show();
    return QApplication::exec();
}

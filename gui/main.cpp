// crds: the window program.
#include <QApplication>

#include "gui/report/qt_ui_services.h"
#include "gui/window/form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    crds::QtUiServices ui;
    crds::Form1 form(ui);
    form.show();
    return QApplication::exec();
}

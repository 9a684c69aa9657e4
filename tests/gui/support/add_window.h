#pragma once
// The main window as the add commands' tests use it: a quiet Form1 over a temporary
// program folder, scripted dialogs, and a scratch folder for the files to add.

#include <QList>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <ostream>

#include "gui/common/path_qstring.h"
#include "gui/window/form1.h"
#include "scripted_ui_services.h"
#include "test_window.h"

// Readable test failures for list texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace crds::test {

struct AddWindow {
    ScriptedUiServices ui;
    TestProgramFolder program;
    TempFolder files;
    Form1 form{ui, QuietOptions(program.path())};

    QStringList items() { return form.fileList().items(); }

    // The statement numbers quoted by the error reports shown so far, in order.
    QList<int> reportedLines() const {
        QList<int> lines;
        for (const auto& box : ui.messageBoxes()) {
            if (box.title != QLatin1String("Application Error"))
                continue;
            const qsizetype from = box.text.indexOf(QLatin1String(" at line ")) + 9;
            lines.append(
                box.text.mid(from, box.text.indexOf(QLatin1Char('\r'), from) - from).toInt());
        }
        return lines;
    }
};

// A path as list text.
inline QString Text(const std::filesystem::path& path) {
    return PathToQString(path);
}

// Paths below `root` as the walk builds them, as list text.
inline QStringList Under(const std::filesystem::path& root, const QStringList& relative) {
    QStringList texts;
    for (const QString& r : relative)
        texts.append(Text(root) + QLatin1Char('/') + r);
    return texts;
}

}  // namespace crds::test

// The Qt side of the dialogs: the classic filter and FileName formats, and line breaks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "gui/report/qt_ui_services.h"
#include "gui/report/shared_settings_keeper.h"

namespace crds {
namespace {

TEST(QtUiServices, TurnsClassicFiltersIntoQtFilters) {
    EXPECT_EQ(QtNameFilter("All Files (*.*)|*.*|"), "All Files (*)");
    EXPECT_EQ(QtNameFilter("Text (*.txt)|*.txt|Documents|*.doc;*.docx"),
              "Text (*.txt);;Documents (*.doc *.docx)");
    EXPECT_EQ(QtNameFilter(""), "");
}

TEST(QtUiServices, JoinsChosenFilesAsTheDialogsFileName) {
    EXPECT_EQ(JoinChosenFiles({}), "");
    EXPECT_EQ(JoinChosenFiles({"/data/a.txt"}), QDir::toNativeSeparators("/data/a.txt"));
    const QChar nul(u'\0');
    EXPECT_EQ(JoinChosenFiles({"/data/a.txt", "/data/b.txt"}),
              QDir::toNativeSeparators("/data") + nul + "a.txt" + nul + "b.txt");
    // In the root the folder keeps its separator.
    EXPECT_EQ(JoinChosenFiles({"/a.txt", "/b.txt"}),
              QDir::toNativeSeparators("/") + nul + "a.txt" + nul + "b.txt");
    // A file from elsewhere is named from the first one's folder, so folder + name finds it.
    EXPECT_EQ(JoinChosenFiles({"/data/a.txt", "/other/c.txt"}),
              QDir::toNativeSeparators("/data") + nul + "a.txt" + nul +
                  QDir::toNativeSeparators("../other/c.txt"));
}

// Closes the dialog that the call opens, as a user pressing Cancel would.
void CancelNextDialog() {
    QTimer::singleShot(50, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
        else
            CancelNextDialog();
    });
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(QtUiServices, FileDialogsLeaveTheSharedQtSettingsAsTheyWere) {
    const QString shared = SharedSettingsKeeper::SettingsFile();
    // Qt's own dialog writes there: what the keeper is for.
    QFile::remove(shared);
    CancelNextDialog();
    QFileDialog::getExistingDirectory(nullptr, "Folder");
    ASSERT_TRUE(QFile::exists(shared)) << "Qt no longer records dialogs: " << shared.toStdString();

    const QByteArray otherProgram = "[FileDialog]\nlastVisited=file:///somewhere/else\n";
    struct Case {
        const char* label;
        std::function<void(QtUiServices&)> open;
    };
    const Case cases[] = {
        {"Add File(s)",
         [](QtUiServices& ui) { ui.openFileDialog(nullptr, "Add", "All (*.*)|*.*|"); }},
        {"Add All File(s) In Folder", [](QtUiServices& ui) { ui.pickFolder(nullptr, "Folder"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const bool existed : {false, true}) {
            QFile::remove(shared);
            if (existed) {
                QDir().mkpath(QFileInfo(shared).path());
                QFile file(shared);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(otherProgram);
            }
            QtUiServices ui;
            CancelNextDialog();
            c.open(ui);
            EXPECT_EQ(QFile::exists(shared), existed);
            if (existed) {
                EXPECT_EQ(ReadFile(shared), otherProgram);
            }
        }
    }
    QFile::remove(shared);
}

TEST(QtUiServices, ShowsClassicLineBreaksAsLines) {
    EXPECT_EQ(DisplayLineBreaks("a\r\nb\r\rc"), "a\nb\n\nc");
}

}  // namespace
}  // namespace crds

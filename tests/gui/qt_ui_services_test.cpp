// The Qt side of the dialogs: the classic filter and FileName formats, and line breaks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/temp_folder.h"
#include "gui/common/path_qstring.h"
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

// The row of the dialog's file list that shows `name`, once the folder is read (the
// dialog reads folders in the background); invalid when it never shows.
QModelIndex RowNamed(QListView& view, const QString& name) {
    for (int wait = 0; wait < 500; ++wait) {
        const QAbstractItemModel* model = view.model();
        for (int row = 0; model != nullptr && row < model->rowCount(view.rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, view.rootIndex());
            if (index.data().toString() == name)
                return index;
        }
        QTest::qWait(10);
    }
    return {};
}

// Picking a link in "Add File(s)" lists the link, as a drop or a folder walk does; the
// deletion run then removes the link and never touches its target. A folder entered
// through a link keeps the link's path.
TEST(QtUiServices, OpenFileDialogListsLinksAsThemselves) {
    test::TempFolder folder;
    const auto target = folder.folder("real") / "target.txt";
    std::ofstream(target) << "target";
    const auto links = folder.folder("links");
    std::filesystem::create_symlink(target, links / "link.txt");
    std::filesystem::create_directory_symlink(folder.path() / "real", links / "folder-link");
    struct Case {
        const char* name;
        QString enter;   // a folder the user double-clicks first, if any
        QString chosen;  // the file the user picks
        std::filesystem::path listed;
    };
    const Case cases[] = {
        {"a link to a file", {}, "link.txt", links / "link.txt"},
        {"a file in a folder entered through a link", "folder-link", "target.txt",
         links / "folder-link" / "target.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dialog = MakeOpenFileDialog(nullptr, QStringLiteral("Add"),
                                               QStringLiteral("All Files (*.*)|*.*|"));
        dialog->setOption(QFileDialog::DontUseNativeDialog);  // no desktop's dialog here
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontResolveSymlinks));
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        dialog->setDirectory(PathToQString(links));
        dialog->show();
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        if (!c.enter.isEmpty()) {
            const QModelIndex entry = RowNamed(*view, c.enter);
            ASSERT_TRUE(entry.isValid());
            emit view->activated(entry);  // a double-click, or Enter
        }
        const QModelIndex file = RowNamed(*view, c.chosen);
        ASSERT_TRUE(file.isValid());
        view->setCurrentIndex(file);
        QStringList chosen;
        QObject::connect(dialog.get(), &QFileDialog::filesSelected,
                         [&](const QStringList& files) { chosen = files; });
        // The user presses Open.
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        buttons->button(QDialogButtonBox::Open)->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(chosen, QStringList{PathToQString(c.listed)});
    }
}

// "Save Report…" beside OK, or beside Yes and No, answers SaveReport when pressed.
TEST(QtUiServices, TheSaveReportButtonAnswersSaveReport) {
    for (const auto buttons :
         {UiServices::Buttons::OkSaveReport, UiServices::Buttons::YesNoSaveReport}) {
        QtUiServices ui;
        std::function<void()> press = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QPushButton* save = nullptr;
            if (box != nullptr && box->isVisible()) {
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == QStringLiteral("Save Report…"))
                        save = qobject_cast<QPushButton*>(button);
                }
            }
            if (save != nullptr)
                save->click();
            else
                QTimer::singleShot(20, press);  // until the box is up
        };
        QTimer::singleShot(0, press);
        EXPECT_EQ(ui.messageBox(nullptr, "Done.", "Title", UiServices::Icon::None, buttons,
                                UiServices::Answer::Ok),
                  UiServices::Answer::SaveReport);
    }
}

// The save dialog never offers to replace a file (the report is only ever made anew),
// lists links as themselves, and suggests the report's name.
TEST(QtUiServices, SaveFileDialogSuggestsANameAndNeverOffersToReplace) {
    const auto dialog = MakeSaveFileDialog(nullptr, QStringLiteral("Save Report"),
                                           QStringLiteral("JSON Files (*.json)|*.json|"),
                                           QStringLiteral("crds-report.json"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontResolveSymlinks));
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("JSON Files (*.json)")});
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    ASSERT_FALSE(dialog->selectedFiles().isEmpty());
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().first()).fileName(),
              QStringLiteral("crds-report.json"));
}

TEST(QtUiServices, ShowsClassicLineBreaksAsLines) {
    EXPECT_EQ(DisplayLineBreaks("a\r\nb\r\rc"), "a\nb\n\nc");
}

}  // namespace
}  // namespace crds

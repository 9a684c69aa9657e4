// The Qt side of the dialogs: the classic filter and FileName formats, and line breaks.
#include <gtest/gtest.h>

#include <QDir>

#include "gui/report/qt_ui_services.h"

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

TEST(QtUiServices, ShowsClassicLineBreaksAsLines) {
    EXPECT_EQ(DisplayLineBreaks("a\r\nb\r\rc"), "a\nb\n\nc");
}

}  // namespace
}  // namespace crds

// The main window: layout, list editing (Delete key, double-click, "Clear List"), the
// pointer rule, the busy state that refuses commands, and closing.
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include "gui/common/busy_scope.h"
#include "gui/common/twips.h"
#include "gui/report/error_report.h"
#include "gui/report/numbered_handler.h"
#include "gui/window/file_list_view.h"
#include "gui/window/form1.h"
#include "support/scripted_ui_services.h"
#include "support/test_window.h"

namespace crds {
namespace {

using test::MoveMouse;
using test::QuietOptions;
using test::ScriptedUiServices;
using test::TestProgramFolder;

class Form1Test : public ::testing::Test {
protected:
    // Each test starts from wiped settings, and the form reports through the scripted services, so
    // boxes are recorded rather than shown.
    void SetUp() override { test::WipeSettings(); }

    // findChild returns nullptr for an unknown name, so tests that dereference a button first
    // assert it exists.
    QPushButton* button(const char* name) { return form->findChild<QPushButton*>(name); }
    QStringList items() const { return form->fileList().items(); }
    void fill(const QStringList& paths) { form->fileList().append(paths); }
    // ClearAndSelect replaces any earlier selection, so a following Delete acts on this one row.
    void select(int row) {
        FileListView& list = form->listView();
        list.selectionModel()->select(form->fileList().index(row),
                                      QItemSelectionModel::ClearAndSelect);
    }
    void showWindow() {
        form->show();
        // Focus, tooltips and mouse positions need the window mapped on screen; the assertion
        // stops the test if that never happens.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    ScriptedUiServices ui;
    TestProgramFolder programFolder{false};
    std::unique_ptr<Form1> form = std::make_unique<Form1>(ui, QuietOptions(programFolder.path()));
};

// Each coordinate is converted on its own axis, since the horizontal and vertical logical DPI may
// differ.
QRect Twips(int left, int top, int width, int height) {
    return QRect(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width),
                 TwipsToPixelsY(height));
}

TEST_F(Form1Test, LaysOutTheControlsOfTheTable) {
    EXPECT_EQ(form->size(), QSize(TwipsToPixelsX(8040), TwipsToPixelsY(4425)));
    if (LogicalDpiX() == 96 && LogicalDpiY() == 96) {
        // At 96 dpi there are 15 twips per pixel: 8040 / 15 = 536 and 4425 / 15 = 295.
        EXPECT_EQ(form->size(), QSize(536, 295));  // 15 twips per pixel
    }

    struct Expected {
        const char* name;
        const char* text;
        QRect geometry;
    };
    // For example, at 96 dpi the first button's 120, 2370, 3840, 405 twips become 8, 158, 256, 27
    // pixels.
    const Expected buttons[] = {
        {"PushButton1", "&Add File(s)", Twips(120, 2370, 3840, 405)},
        {"PushButton3", "Add All File(s) In &Folder", Twips(4080, 2370, 3840, 405)},
        {"PushButton2", "&Start Deleting File(s)", Twips(120, 3390, 7800, 405)},
        {"PushButton8", "&Clear List", Twips(120, 2880, 3840, 405)},
        {"PushButton9", "&Load Sample/Example Files", Twips(4080, 2880, 3840, 405)},
    };
    for (const Expected& e : buttons) {
        SCOPED_TRACE(e.name);
        QPushButton* b = button(e.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), e.text);
        EXPECT_EQ(b->geometry(), e.geometry);
        EXPECT_EQ(b->font().family(), "Arial");
        EXPECT_DOUBLE_EQ(b->font().pointSizeF(), 11.25);
        EXPECT_TRUE(b->font().bold());
    }

    FileListView& list = form->listView();
    EXPECT_EQ(list.objectName(), "ListView1");
    EXPECT_EQ(list.geometry(), Twips(120, 120, 7800, 2160));
    EXPECT_EQ(list.font().family(), "Arial");
    EXPECT_DOUBLE_EQ(list.font().pointSizeF(), 9);
    EXPECT_TRUE(list.font().bold());
    EXPECT_EQ(list.toolTip(),
              "Drag and drop files here. Double-click item to remove it. Move bar to right and "
              "out of window to reveal full names.");
    EXPECT_EQ(form->fileList().headerData(0, Qt::Horizontal).toString(), "File(s)");
    // The single column is 7000 twips wide, narrower than the 7800-twip list.
    EXPECT_EQ(list.header()->sectionSize(0), TwipsToPixelsX(7000));
    EXPECT_EQ(list.model()->columnCount(), 1);

    auto* bar = form->findChild<QProgressBar*>("ProgressBar1");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), Twips(120, 3900, 7800, 405));
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(form->progress(), 0);
}

TEST_F(Form1Test, IsAFixedWhiteWindowThatMinimizesButNeverMaximizes) {
    // Equal minimum and maximum sizes make the window fixed in size.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(form->font().family(), "Arial");
    EXPECT_DOUBLE_EQ(form->font().pointSizeF(), 9);
    EXPECT_EQ(form->windowTitle(), "Completely Remove Documents From Storage Drives");
}

// Tab walks the controls in reading order (the list, the buttons row by row) and comes
// round again; Shift+Tab walks back. The bar takes no focus.
TEST_F(Form1Test, TabWalksTheControlsInReadingOrder) {
    showWindow();
    // One item is added first so that the list holds something while focus moves through it.
    fill({"/a"});
    form->activateWindow();
    form->listView().setFocus();
    const QStringList forward{"PushButton1", "PushButton3", "PushButton8",
                              "PushButton9", "PushButton2", "ListView1"};
    QStringList order;
    for (int i = 0; i < forward.size(); ++i) {
        // Every key goes to whichever widget has focus now, so each press starts from where the
        // previous one left off.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(order, forward);

    QStringList backward;
    for (int i = 0; i < forward.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward.append(QApplication::focusWidget()->objectName());
    }
    QStringList reversed{"PushButton2", "PushButton9", "PushButton8",
                         "PushButton3", "PushButton1", "ListView1"};
    EXPECT_EQ(backward, reversed);
}

TEST_F(Form1Test, DeleteKeyRemovesTheSelectedItemOnly) {
    // "/b" appears twice. Deleting row 1 must remove only that row and keep the later "/b", so
    // removal goes by row, not by text.
    fill({"/a", "/b", "/c", "/b"});
    select(1);
    QTest::keyClick(&form->listView(), Qt::Key_Delete);
    EXPECT_EQ(items(), (QStringList{"/a", "/c", "/b"}));

    select(2);
    QTest::keyClick(&form->listView(), Qt::Key_Delete, Qt::ShiftModifier);  // whatever the shift
    EXPECT_EQ(items(), (QStringList{"/a", "/c"}));

    select(0);
    // Backspace is not a delete key here, so the list is unchanged.
    QTest::keyClick(&form->listView(), Qt::Key_Backspace);  // other keys do nothing
    EXPECT_EQ(items(), (QStringList{"/a", "/c"}));

    form->listView().clearSelection();
    // With no selection, Delete neither removes anything nor shows a box.
    QTest::keyClick(&form->listView(), Qt::Key_Delete);  // nothing selected
    EXPECT_EQ(items(), (QStringList{"/a", "/c"}));
    EXPECT_TRUE(ui.shown().empty());
}

TEST_F(Form1Test, DoubleClickRemovesTheItemClicked) {
    showWindow();
    fill({"/a", "/b", "/c"});
    FileListView& list = form->listView();
    const QPoint onB = list.visualRect(form->fileList().index(1)).center();
    // The single click comes before the double click, matching the event sequence a real double
    // click produces.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, onB);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, onB);
    EXPECT_EQ(items(), (QStringList{"/a", "/c"}));
    EXPECT_TRUE(ui.shown().empty());
}

TEST_F(Form1Test, DoubleClickOnAnEmptyListDoesNothing) {
    showWindow();
    FileListView& list = form->listView();
    // Nothing lies at (20, 20) in an empty list, so the double click must neither remove anything
    // nor report an error.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(items().isEmpty());
    EXPECT_TRUE(ui.shown().empty());
}

TEST_F(Form1Test, ClearListEmptiesTheListSilently) {
    fill({"/a", "/b"});
    QTest::mouseClick(button("PushButton8"), Qt::LeftButton);
    EXPECT_TRUE(items().isEmpty());
    // Clearing an already empty list is not an error and shows no box.
    QTest::mouseClick(button("PushButton8"), Qt::LeftButton);  // on an empty list
    EXPECT_TRUE(items().isEmpty());
    EXPECT_TRUE(ui.shown().empty());
}

TEST_F(Form1Test, ClearListFailureShowsTheReportAndEndsTheHandler) {
    fill({"/a"});
    // Statement 100 of PushButton8_Click is made to fail with the given description. The list
    // stays as it was, and one report is shown, owned by the form.
    InjectedFaults faults("PushButton8_Click", {100}, "Permission denied");
    form->PushButton8_Click();
    EXPECT_EQ(items(), QStringList{"/a"});
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.messageBoxes()[0].text,
              ErrorReportText("Permission denied", "PushButton8_Click", 100));
    EXPECT_EQ(ui.messageBoxes()[0].owner, form.get());
}

TEST_F(Form1Test, PointerFollowsTheMouseOverButtonsWindowAndList) {
    EXPECT_EQ(form->mousePointer(), MousePointer::Default);
    // Any of the buttons sets the custom pointer; the window itself shows an arrow for it.
    MoveMouse(button("PushButton1"));
    EXPECT_EQ(form->mousePointer(), MousePointer::Custom);
    // No hand cursor beside the program: pointer 99 shows the arrow.
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);

    // The progress bar has no rule: the hand stays.
    MoveMouse(form->findChild<QProgressBar*>("ProgressBar1"));
    EXPECT_EQ(form->mousePointer(), MousePointer::Custom);

    // (2, 2) lies inside the window but outside every control.
    MoveMouse(form.get(), QPoint(2, 2));  // the bare window
    EXPECT_EQ(form->mousePointer(), MousePointer::Default);

    MoveMouse(button("PushButton9"));
    EXPECT_EQ(form->mousePointer(), MousePointer::Custom);
    MoveMouse(form->listView().viewport());
    EXPECT_EQ(form->mousePointer(), MousePointer::Default);

    MoveMouse(button("PushButton2"));
    // The list's header follows the list's rule and shows the default pointer.
    MoveMouse(form->listView().header()->viewport());
    EXPECT_EQ(form->mousePointer(), MousePointer::Default);
}

TEST_F(Form1Test, BusyKeepsTheHourglassAndRefusesEveryListCommand) {
    showWindow();
    fill({"/a", "/b"});
    select(0);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/x.txt")});
    // Before the busy state starts, a drag carrying files is accepted, so the refusal later comes
    // from the busy state alone.
    EXPECT_TRUE(form->canDropOnList(files));
    {
        // The scope lasts for this block; its end releases the busy state, as the checks after the
        // block show.
        BusyScope busy(*form);
        EXPECT_TRUE(form->isBusy());
        EXPECT_EQ(form->mousePointer(), MousePointer::Hourglass);
        EXPECT_EQ(form->cursor().shape(), Qt::WaitCursor);
        for (const char* name :
             {"PushButton1", "PushButton2", "PushButton3", "PushButton8", "PushButton9"}) {
            EXPECT_FALSE(button(name)->isEnabled()) << name;
        }

        // The pointer rule leaves the hourglass alone.
        MoveMouse(button("PushButton1"));
        // None of these moves may replace the hourglass while busy.
        MoveMouse(form.get(), QPoint(2, 2));
        MoveMouse(form->listView().viewport());
        EXPECT_EQ(form->mousePointer(), MousePointer::Hourglass);

        // Commands that change the list are refused, however they arrive.
        form->PushButton8_Click();
        QTest::keyClick(&form->listView(), Qt::Key_Delete);
        const QPoint onA = form->listView().visualRect(form->fileList().index(0)).center();
        QTest::mouseDClick(form->listView().viewport(), Qt::LeftButton, {}, onA);
        EXPECT_EQ(items(), (QStringList{"/a", "/b"}));
        // The drop check and a real drag-enter event are both refused, covering both ways a drop
        // can arrive.
        EXPECT_FALSE(form->canDropOnList(files));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(form->listView().viewport(), &enter);
        EXPECT_FALSE(enter.isAccepted());

        {
            // Ending an inner scope must not end the busy state held by the outer one.
            BusyScope nested(*form);  // scopes nest
        }
        EXPECT_TRUE(form->isBusy());
        EXPECT_FALSE(button("PushButton8")->isEnabled());
    }
    EXPECT_FALSE(form->isBusy());
    EXPECT_EQ(form->mousePointer(), MousePointer::Default);
    EXPECT_TRUE(button("PushButton8")->isEnabled());
    // After the busy state ends, the same click that was refused now clears the list.
    form->PushButton8_Click();
    EXPECT_TRUE(items().isEmpty());
    EXPECT_TRUE(ui.shown().empty());
}

TEST_F(Form1Test, ListTakesOnlyDragsThatCarryFiles) {
    showWindow();
    QWidget* viewport = form->listView().viewport();
    QMimeData text;
    // A drag carrying only text has no URLs, so the list must refuse it.
    text.setText("just text");
    QDragEnterEvent textEnter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton,
                              Qt::NoModifier);
    QApplication::sendEvent(viewport, &textEnter);
    EXPECT_FALSE(textEnter.isAccepted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
    QDragEnterEvent filesEnter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton,
                               Qt::NoModifier);
    QApplication::sendEvent(viewport, &filesEnter);
    EXPECT_TRUE(filesEnter.isAccepted());
}

TEST_F(Form1Test, ListShowsItsHintOverItemsToo) {
    showWindow();
    fill({"/a"});
    QWidget* viewport = form->listView().viewport();
    const QPoint onItem = form->listView().visualRect(form->fileList().index(0)).center();
    // The tooltip event is sent at an item's centre to check that the item does not replace the
    // list's hint.
    QHelpEvent help(QEvent::ToolTip, onItem, viewport->mapToGlobal(onItem));
    QApplication::sendEvent(viewport, &help);
    EXPECT_EQ(QToolTip::text(), form->listView().toolTip());
    QToolTip::hideText();
}

TEST_F(Form1Test, ProgressIsClampedToTheBarsRange) {
    // Values inside 0 to 100 are kept as given; 140 becomes 100 and -3 becomes 0.
    form->setProgress(67);
    EXPECT_EQ(form->progress(), 67);
    form->setProgress(140);
    EXPECT_EQ(form->progress(), 100);
    form->setProgress(-3);
    EXPECT_EQ(form->progress(), 0);
}

TEST_F(Form1Test, ClosingTheWindowEndsTheProgramWhateverElseIsOpen) {
    showWindow();
    // The second visible window must not keep the event loop running once the form closes.
    QWidget other;  // another visible window would otherwise keep the program running
    other.show();
    QTimer::singleShot(0, form.get(), [this] { form->close(); });
    // A guard, not a timing: only a close that never ends the program ends it this way.
    QTimer::singleShot(60000, form.get(), [this] {
        if (!form->quitRequested())
            QCoreApplication::exit(1);
    });
    // The form's close has to end exec with 0. If it does not, the 60-second guard exits with 1,
    // so the test fails instead of hanging.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(form->quitRequested());
}

TEST(FileListModel, AppendsAtTheEndWithoutChecksAndReportsBadIndexes) {
    FileListModel model;
    model.append(QString("/b"));
    model.append(QStringList{"/a", "/b", "C:\\\\x.txt"});
    model.append(QStringList{});
    // Appending does no checks: a duplicate "/b" and a backslash path are kept as given, and an
    // empty list adds nothing.
    EXPECT_EQ(model.items(), (QStringList{"/b", "/a", "/b", "C:\\\\x.txt"}));
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(3)).toString(), "C:\\\\x.txt");
    // With four items, 4 is past the end and -1 is before the start; both throw RuntimeError
    // instead of returning an empty value.
    EXPECT_THROW(model.itemAt(4), RuntimeError);
    EXPECT_THROW(model.removeAt(-1), RuntimeError);
    model.removeAt(0);
    EXPECT_EQ(model.itemAt(0), "/a");
}

TEST(FileListModel, TakesAHundredThousandItemsInOneBatch) {
    FileListModel model;
    int inserts = 0;
    // rowsInserted is counted to show that one append call inserts all rows at once.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    QStringList many;
    for (int i = 0; i < 100000; ++i)
        many.append(QString("/tree/folder%1/file%2.txt").arg(i / 100).arg(i));
    model.append(many);
    EXPECT_EQ(model.count(), 100000);
    // The whole batch arrives as one insertion, not one per item.
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(model.itemAt(99999), "/tree/folder999/file99999.txt");
}

}  // namespace
}  // namespace crds

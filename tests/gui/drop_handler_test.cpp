// Drops on the file list: which drags can be dropped, dropped files and folders listed
// in the drag's order, what a drop leaves out or never follows, and a failure on one
// dropped item reported while the others are still handled.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <map>

#include "gui/commands/drop_handler.h"
#include "gui/common/busy_scope.h"
#include "gui/report/numbered_handler.h"
#include "gui/window/file_list_view.h"
#include "support/add_window.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::AddWindow;

// Builds a drag payload. An empty URL list or empty text leaves that format off entirely, so a
// case can carry text only, URLs only, or both.
std::unique_ptr<QMimeData> Drag(const QList<QUrl>& urls, const QString& text = {}) {
    auto data = std::make_unique<QMimeData>();
    if (!urls.isEmpty())
        data->setUrls(urls);
    if (!text.isEmpty())
        data->setText(text);
    return data;
}

// One local file URL is enough for a drag to be dropped, even alongside web URLs and text. Text
// alone, or web URLs alone, are refused.
TEST(DragHasFileList, OnlyADragCarryingLocalFilesCanBeDropped) {
    const QUrl local = QUrl::fromLocalFile("/tmp/a.txt");
    const QUrl web("https://example.org/a.txt");
    struct Case {
        const char* name;
        QList<QUrl> urls;
        QString text;
        bool accepted;
    };
    const Case cases[] = {
        {"text", {}, "some text", false},
        {"a web address", {web}, {}, false},
        {"a file", {local}, {}, true},
        {"a file among web addresses", {web, local}, "text too", true},
    };
    // The case name is streamed into any failure message, so a failing row can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(DragHasFileList(*Drag(c.urls, c.text)), c.accepted) << c.name;
}

// The files and folders a drag may carry, all below one scratch folder.
struct DropTree : AddWindow {
    // Joins a relative path onto the scratch folder held by files.
    fs::path at(const char* relative) const { return files.path() / relative; }
    // Gives the same path as a file URL, to put in a drag, and as the string the list shows, so
    // expectations compare with exactly what a drop produces.
    QUrl url(const char* relative) const { return QUrl::fromLocalFile(test::Text(at(relative))); }
    QString text(const char* relative) const { return test::Text(at(relative)); }

    // Lays out a tree with '~' names, dot names, a nested folder and a hidden top-level folder,
    // then adds links and a pipe.
    DropTree() {
        for (const char* file :
             {"f/a.txt", "f/b.doc", "f/~temp.txt", "A/1.txt", "A/noext", "A/.hidden.txt",
              "A/~lock.txt", "A/sub/2.txt", "A/.cache/no.txt", "B/3.doc", ".secret/h.txt"}) {
            files.file(file);
        }
        // A file link and a folder link let the cases check that links are listed as themselves
        // rather than followed.
        fs::create_symlink(at("f/a.txt"), at("f/link.txt"));
        fs::create_directory_symlink(at("A"), at("f/folder-link"));
        // A/sub/loop points back at A, so a walk that followed folder links would never end; the
        // expected listing of A contains no loop entries.
        fs::create_directory_symlink(at("A"), at("A/sub/loop"));
        ::mkfifo(at("f/pipe").c_str(), 0600);
    }

    // Calls DropOnList directly with the window's context, without going through the view's drag
    // events.
    void drop(const QList<QUrl>& urls) { DropOnList(form.context(), *Drag(urls)); }
};

TEST(DropOnList, ListsDroppedFilesAndFoldersInTheDragsOrder) {
    DropTree t;
    // A's expected listing: A's own files first, then sub's. The '~' file and the .cache folder
    // are absent. Within a folder, '.' sorts before digits here.
    const QStringList aFiles{t.text("A/.hidden.txt"), t.text("A/1.txt"), t.text("A/noext"),
                             t.text("A/sub/2.txt")};
    struct Case {
        const char* name;
        QList<QUrl> urls;
        QStringList added;
    };
    const Case cases[] = {
        {"files, unchanged, in the drag's order",
         {t.url("f/b.doc"), t.url("f/a.txt")},
         {t.text("f/b.doc"), t.text("f/a.txt")}},
        {"a dropped '~' file is listed", {t.url("f/~temp.txt")}, {t.text("f/~temp.txt")}},
        {"a folder: its tree breadth-first, '~' names and hidden folders left out",
         {t.url("A")},
         aFiles},
        {"two folders: the first's files, then the second's",
         {t.url("A"), t.url("B")},
         aFiles + QStringList{t.text("B/3.doc")}},
        {"file, folder, file",
         {t.url("f/a.txt"), t.url("B"), t.url("f/b.doc")},
         {t.text("f/a.txt"), t.text("B/3.doc"), t.text("f/b.doc")}},
        {"a hidden folder is walked like any other", {t.url(".secret")}, {t.text(".secret/h.txt")}},
        {"the same file twice",
         {t.url("f/a.txt"), t.url("f/a.txt")},
         {t.text("f/a.txt"), t.text("f/a.txt")}},
        {"a path that is gone is listed as given", {t.url("f/gone.txt")}, {t.text("f/gone.txt")}},
        {"links are listed as themselves, never followed",
         {t.url("f/link.txt"), t.url("f/folder-link")},
         {t.text("f/link.txt"), t.text("f/folder-link")}},
        {"a pipe and a web address are left out",
         {t.url("f/pipe"), QUrl("https://example.org/x"), t.url("B")},
         {t.text("B/3.doc")}},
    };
    // Each case starts from a list holding /kept, so the expectation shows that a drop appends
    // rather than replaces.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.form.fileList().clear();
        t.form.fileList().append(QStringLiteral("/kept"));
        t.drop(c.urls);
        EXPECT_EQ(t.items(), QStringList{"/kept"} + c.added);
    }
    // Across all cases, no message was shown and the window ended up not busy.
    EXPECT_TRUE(t.ui.shown().empty());
    EXPECT_FALSE(t.form.isBusy());
}

// A drag entering the list, then dropped there, as the window system delivers them.
bool DragAndDrop(QWidget* target, const QMimeData& data) {
    // Enters at a point inside the target and offers only a copy.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused enter means the drop would never be delivered, so the function stops there as the
    // window system would.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Reports whether the drop event was accepted, not whether anything was listed.
    return drop.isAccepted();
}

TEST(DropOnList, ADropOnTheViewReachesTheList) {
    DropTree t;
    // Events go to the viewport, the child widget of the list view that receives drag events.
    QWidget* viewport = t.form.listView().viewport();
    EXPECT_FALSE(DragAndDrop(viewport, *Drag({}, "not a file")));
    EXPECT_TRUE(DragAndDrop(viewport, *Drag({t.url("f/a.txt"), t.url("B")})));
    QCoreApplication::processEvents();  // the drop is handled once the drag has ended
    EXPECT_EQ(t.items(), (QStringList{t.text("f/a.txt"), t.text("B/3.doc")}));
}

// A drag with Shift held proposes a move; a file manager that carries it out deletes the
// originals itself. The list takes every drop as a copy (other proposals as they are),
// and refuses a source that offers no copy.
TEST(DropOnList, IsNeverTakenAsAMove) {
    DropTree t;
    QWidget* viewport = t.form.listView().viewport();
    // The same one-file payload is reused for every case.
    const auto data = Drag({t.url("f/a.txt")});
    struct Case {
        const char* name;
        Qt::DropActions possible;
        Qt::KeyboardModifiers modifiers;
        Qt::DropAction proposed;  // what the drag proposes with these keys
        Qt::DropAction taken;     // Qt::IgnoreAction: refused
    };
    const Case cases[] = {
        {"plain", Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, Qt::CopyAction, Qt::CopyAction},
        {"Shift: a move", Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, Qt::MoveAction,
         Qt::CopyAction},
        {"Shift+Ctrl: a link", Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
         Qt::ShiftModifier | Qt::ControlModifier, Qt::LinkAction, Qt::LinkAction},
        {"a source that only moves", Qt::MoveAction, Qt::NoModifier, Qt::MoveAction,
         Qt::IgnoreAction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.form.fileList().clear();
        const QPoint at(10, 10);
        // The ASSERT checks Qt's own proposed action for these actions and keys before the list
        // sees the event, so each row really describes the drag it names.
        QDragEnterEvent enter(at, c.possible, data.get(), Qt::LeftButton, c.modifiers);
        ASSERT_EQ(enter.proposedAction(), c.proposed);
        QApplication::sendEvent(viewport, &enter);
        // A move event is sent as well, because the action can be decided again on every move and
        // must stay a copy there too.
        QDragMoveEvent move(at, c.possible, data.get(), Qt::LeftButton, c.modifiers);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(at), c.possible, data.get(), Qt::LeftButton, c.modifiers);
        QApplication::sendEvent(viewport, &drop);
        QCoreApplication::processEvents();
        // A refused row expects all three events unaccepted and the list left empty.
        const bool taken = c.taken != Qt::IgnoreAction;
        // QDragEnterEvent and QDragMoveEvent derive from QDropEvent, so the three events can be
        // checked in one loop.
        for (const QDropEvent* event :
             {static_cast<QDropEvent*>(&enter), static_cast<QDropEvent*>(&move), &drop}) {
            EXPECT_EQ(event->isAccepted(), taken);
            if (taken) {
                // The chosen action is only meaningful when the event was accepted.
                EXPECT_EQ(event->dropAction(), c.taken);
            }
        }
        EXPECT_EQ(t.items(), taken ? QStringList{t.text("f/a.txt")} : QStringList{});
    }
}

TEST(DropOnList, IsRefusedWhileTheWindowIsBusyAndHoldsItBusyWhileWalking) {
    DropTree t;
    {
        // BusyScope holds the window busy until the block ends; both the check and the drop itself
        // must refuse while it lasts.
        BusyScope busy(t.form);
        EXPECT_FALSE(t.form.canDropOnList(*Drag({t.url("f/a.txt")})));
        t.form.dropOnList(*Drag({t.url("f/a.txt")}));
        EXPECT_TRUE(t.items().isEmpty());
    }
    bool ran = false;
    // A zero-delay timer fires only when the event loop runs, so this callback runs inside the
    // walk's yields. It shows the window busy with the hourglass, and that a second drop and a
    // button click are ignored meanwhile.
    QTimer::singleShot(0, &t.form, [&] {
        ran = true;
        EXPECT_TRUE(t.form.isBusy());
        EXPECT_EQ(t.form.mousePointer(), MousePointer::Hourglass);
        t.form.dropOnList(*Drag({t.url("f/b.doc")}));  // a second drop meanwhile: refused
        t.form.PushButton3_Click();                    // would ask for an extension
    });
    // Only B's file is listed afterwards, so the nested drop of b.doc was refused.
    t.form.dropOnList(*Drag({t.url("B")}));
    EXPECT_TRUE(ran);
    EXPECT_EQ(t.items(), QStringList{t.text("B/3.doc")});
    // The busy state and the pointer are both restored once the walk finishes.
    EXPECT_FALSE(t.form.isBusy());
    EXPECT_EQ(t.form.mousePointer(), MousePointer::Default);
}

TEST(DropOnList, AFailureOnOneItemIsReportedAndTheOthersAreHandled) {
    {
        DropTree t;
        // Counts how many times each point has been passed.
        std::map<int, int> passes;
        // The predicate is true only on the first pass through 106. So the first dropped item,
        // a.txt, fails, while B and b.doc pass the same point and are listed.
        InjectedFaults faults("ListView1_OLEDragDrop",
                              [&](int n) { return n == 106 && ++passes[n] == 1; });
        t.drop({t.url("f/a.txt"), t.url("B"), t.url("f/b.doc")});
        // a.txt is missing; the items after it are listed in the drag's order.
        EXPECT_EQ(t.items(), (QStringList{t.text("B/3.doc"), t.text("f/b.doc")}));
        // Exactly one failure is reported.
        EXPECT_EQ(t.reportedLines(), QList<int>{106});
        // The first message names the routine and the point where the failure was raised.
        EXPECT_TRUE(t.ui.messageTexts().front().contains(
            "in Vantorel11/7/2013.Form1.ListView1_OLEDragDrop at line 106"));
    }
    {
        // A folder inside the dropped one goes away at the walk's first yield, before it
        // is read: reported, and the rest of the drop still listed.
        DropTree t;
        // Deleting A/sub at the first yield means the walk finds sub gone when it comes to read
        // it.
        QTimer::singleShot(0, &t.form, [&] { fs::remove_all(t.at("A/sub")); });
        t.drop({t.url("A"), t.url("f/a.txt")});
        // A's own files and the later f/a.txt are still listed; only sub's contents are lost.
        EXPECT_EQ(t.items(), (QStringList{t.text("A/.hidden.txt"), t.text("A/1.txt"),
                                          t.text("A/noext"), t.text("f/a.txt")}));
        EXPECT_EQ(t.reportedLines(), QList<int>{104});
        // The message names the folder that could not be read.
        EXPECT_TRUE(t.ui.messageTexts().front().contains(t.text("A/sub")));
    }
}

}  // namespace
}  // namespace crds

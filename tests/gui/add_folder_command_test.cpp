// "Add All File(s) In Folder": the prompts and their cancels, the files of the tree in
// breadth-first order with the extension filter, what the walk leaves out or never
// follows, the busy window during the walk, and failures reported while the walk goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>

#include "gui/commands/walk_pump.h"
#include "gui/report/numbered_handler.h"
#include "support/add_window.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::AddWindow;
using test::ScriptedUiServices;
using test::Under;

// Compared verbatim with the shown input box, carriage returns included.
const QString kPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");

// Runs the command with the extension and the folder answered.
void AddFolder(AddWindow& w, const QString& extension, const fs::path& folder) {
    // Both answers are queued before the click because the scripted services hand them to the
    // command in the order it asks.
    w.ui.answerInput(extension);
    w.ui.answerPickFolder(test::Text(folder));
    w.form.PushButton3_Click();
}

// An empty input answer ends the command before the folder browser. The box shows the prompt, the
// window title and "*" as its default text. An empty folder answer ends it after both prompts,
// leaving the list, a custom pointer and the idle state untouched.
TEST(AddFolderFiles, CancellingEitherPromptEndsTheCommand) {
    {
        AddWindow w;
        w.ui.answerInput(QString());
        w.form.PushButton3_Click();
        ASSERT_EQ(w.ui.shown().size(), 1u);  // no folder browser follows
        const auto& box = w.ui.shown().front();
        EXPECT_EQ(box.kind, ScriptedUiServices::Kind::InputBox);
        EXPECT_EQ(box.text, kPrompt);
        EXPECT_EQ(box.title, "Completely Remove Documents From Storage");
        EXPECT_EQ(box.extra, "*");
        EXPECT_EQ(box.owner, &w.form);
    }
    {
        AddWindow w;
        w.form.fileList().append(QStringLiteral("/kept"));
        // A non-default pointer shows that a cancelled folder prompt neither sets nor resets the
        // pointer.
        w.form.setMousePointer(MousePointer::Custom);
        w.ui.answerInput(QStringLiteral("txt"));
        w.ui.answerPickFolder(QString());
        w.form.PushButton3_Click();
        ASSERT_EQ(w.ui.shown().size(), 2u);
        EXPECT_EQ(w.ui.shown().back().kind, ScriptedUiServices::Kind::PickFolder);
        EXPECT_EQ(w.ui.shown().back().text, "Please select folder:");
        EXPECT_EQ(w.items(), QStringList{"/kept"});
        EXPECT_EQ(w.form.mousePointer(), MousePointer::Custom);
        EXPECT_FALSE(w.form.isBusy());
    }
}

// Files of the root come first, then those of a and b, then those of a/c. They are appended after
// the existing item even though r.txt is listed already. The pointer is back to Default
// afterwards.
TEST(AddFolderFiles, ListsTheTreeBreadthFirstAfterTheListedItems) {
    AddWindow w;
    for (const char* file : {"root/r.txt", "root/a/x.txt", "root/b/y.txt", "root/a/c/z.txt"})
        w.files.file(file);
    const fs::path root = w.files.path() / "root";
    w.form.fileList().append(test::Text(root / "r.txt"));

    AddFolder(w, "*", root);
    EXPECT_EQ(w.items(), QStringList{test::Text(root / "r.txt")} +
                             Under(root, {"r.txt", "a/x.txt", "b/y.txt", "a/c/z.txt"}));
    EXPECT_TRUE(w.ui.messageBoxes().empty());
    EXPECT_EQ(w.form.mousePointer(), MousePointer::Default);
    EXPECT_FALSE(w.form.isBusy());
}

// "txt" matches the last extension regardless of case, so A.TXT is in and a.txt.bak is out; "*"
// also takes names with no extension. A file starting "~$" is never added, yet the folder "~dir"
// is walked. .hidden.txt is listed, but nothing under .git appears.
TEST(AddFolderFiles, FiltersByExtensionAndLeavesOutTildeNames) {
    AddWindow w;
    const fs::path root = w.files.folder("root");
    for (const char* file : {"A.TXT", "a.txt.bak", "noext", "~$report.txt", ".hidden.txt",
                             "sub/b.txt", "sub/c.doc", ".git/d.txt", "~dir/e.txt"}) {
        w.files.file(fs::path("root") / file);
    }
    struct Case {
        QString extension;
        QStringList added;
    };
    const Case cases[] = {
        {"txt", {".hidden.txt", "A.TXT", "sub/b.txt", "~dir/e.txt"}},
        {"*",
         {".hidden.txt", "A.TXT", "a.txt.bak", "noext", "sub/b.txt", "sub/c.doc", "~dir/e.txt"}},
        {"bak", {"a.txt.bak"}},
        {"xls", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension.toStdString());
        // The list is cleared so each case compares only its own run's items.
        w.form.fileList().clear();
        AddFolder(w, c.extension, root);
        EXPECT_EQ(w.items(), Under(root, c.added));
    }
    EXPECT_TRUE(w.ui.messageBoxes().empty());
}

// Extensions holding separators, "..", or an absolute path must still yield only paths below root
// + "/". The file beside the tree never appears.
TEST(AddFolderFiles, TheExtensionNeverReachesOutsideTheTree) {
    AddWindow w;
    const fs::path root = w.files.folder("tree/root");
    w.files.file("tree/root/in.txt");
    w.files.file("tree/root/sub/deep.txt");
    w.files.file("tree/outside.txt");
    w.files.file("secret");
    for (const char* extension : {"/", "txt/", "*/", "*/*", "../*", "../outside.txt", "..",
                                  "./../../secret", "*/../../*", "/etc/passwd"}) {
        SCOPED_TRACE(extension);
        w.form.fileList().clear();
        AddFolder(w, extension, root);
        for (const QString& item : w.items())
            EXPECT_TRUE(item.startsWith(test::Text(root) + "/")) << item.toStdString();
        EXPECT_FALSE(w.items().contains(test::Text(w.files.path() / "tree/outside.txt")));
    }
}

// The links to folders (one back to the root, one outside) are not entered. The file link is
// listed under its own name, and the FIFO is not added.
TEST(AddFolderFiles, NeverFollowsLinksToFoldersNorAddsPipes) {
    AddWindow w;
    const fs::path root = w.files.folder("root");
    w.files.file("root/a/x.txt");
    w.files.file("elsewhere/secret.txt");
    fs::create_directory_symlink(root, root / "a" / "loop");
    fs::create_directory_symlink(w.files.path() / "elsewhere", root / "escape");
    fs::create_symlink(w.files.path() / "elsewhere" / "secret.txt", root / "link.txt");
    ASSERT_EQ(::mkfifo((root / "pipe.txt").c_str(), 0600), 0);

    AddFolder(w, "*", root);
    EXPECT_EQ(w.items(), Under(root, {"link.txt", "a/x.txt"}));
}

// A zero-delay timer fires at the walk's first chance to run events. The window must then be busy
// with the hourglass shown, and the two clicks made there must change nothing.
TEST(AddFolderFiles, HoldsTheWindowBusyDuringTheWalkAndLetsEventsRun) {
    AddWindow w;
    w.files.file("root/a/x.txt");
    bool ran = false;
    QTimer::singleShot(0, &w.form, [&] {
        // Runs inside the walk: the window is busy and another command is refused.
        ran = true;
        EXPECT_TRUE(w.form.isBusy());
        EXPECT_EQ(w.form.mousePointer(), MousePointer::Hourglass);
        w.form.PushButton1_Click();  // would fail the test with an unscripted dialog
        w.form.PushButton9_Click();
    });
    AddFolder(w, "*", w.files.path() / "root");
    EXPECT_TRUE(ran);
    EXPECT_EQ(w.items(), Under(w.files.path() / "root", {"a/x.txt"}));
    EXPECT_FALSE(w.form.isBusy());
    EXPECT_EQ(w.form.mousePointer(), MousePointer::Default);
}

// b is removed after the root was read but before b is listed: the failure at statement 116 names
// b. The remaining files are still added, and the pointer is reset.
TEST(AddFolderFiles, AFolderThatCannotBeReadIsReportedAndTheRestListed) {
    AddWindow w;
    for (const char* file : {"root/r.txt", "root/a/x.txt", "root/b/y.txt", "root/a/c/z.txt"})
        w.files.file(file);
    const fs::path root = w.files.path() / "root";
    // The walk's first yield comes after the root has been read: b goes away before it
    // is listed itself.
    QTimer::singleShot(0, &w.form, [&] { fs::remove_all(root / "b"); });
    AddFolder(w, "*", root);

    EXPECT_EQ(w.items(), Under(root, {"r.txt", "a/x.txt", "a/c/z.txt"}));
    EXPECT_EQ(w.reportedLines(), QList<int>{116});
    ASSERT_EQ(w.ui.messageBoxes().size(), 1u);
    EXPECT_TRUE(w.ui.messageBoxes().front().text.contains(test::Text(root / "b")));
    EXPECT_EQ(w.form.mousePointer(), MousePointer::Default);
}

// fails takes a statement number and its pass count, as in the add-files faults; added is relative
// to root.
struct FaultCase {
    const char* name;
    std::function<bool(int number, int pass)> fails;
    QStringList added;
    QList<int> reported;
};

// Breadth-first, pass 2 of statement 122 is folder a's listing: a/x.txt is lost while a/c is still
// walked. Pass 1 of 132 is r.txt's append. A failing walk at 116 leaves only the chosen folder's
// files, and failures at 112 or 136 lose nothing.
TEST(AddFolderFiles, AFailingStatementIsReportedAndTheHandlerGoesOn) {
    const FaultCase cases[] = {
        {"one folder's listing fails: nothing of it, the others listed",
         [](int n, int pass) { return n == 122 && pass == 2; },
         {"r.txt", "b/y.txt", "a/c/z.txt"},
         {122}},
        {"one append fails",
         [](int n, int pass) { return n == 132 && pass == 1; },
         {"a/x.txt", "b/y.txt", "a/c/z.txt"},
         {132}},
        {"the walk fails: the chosen folder alone",
         [](int n, int) { return n == 116; },
         {"r.txt"},
         {116}},
        {"the hourglass fails: the files are listed all the same",
         [](int n, int) { return n == 112; },
         {"r.txt", "a/x.txt", "b/y.txt", "a/c/z.txt"},
         {112}},
        {"the pointer's reset fails: reported, the window is freed all the same",
         [](int n, int) { return n == 136; },
         {"r.txt", "a/x.txt", "b/y.txt", "a/c/z.txt"},
         {136}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        AddWindow w;
        for (const char* file : {"root/r.txt", "root/a/x.txt", "root/b/y.txt", "root/a/c/z.txt"})
            w.files.file(file);
        std::map<int, int> passes;
        InjectedFaults faults("PushButton3_Click",
                              [&](int number) { return c.fails(number, ++passes[number]); });
        AddFolder(w, "*", w.files.path() / "root");
        EXPECT_EQ(w.items(), Under(w.files.path() / "root", c.added));
        EXPECT_EQ(w.reportedLines(), c.reported);
        // Whatever fails, the window must end not busy.
        EXPECT_FALSE(w.form.isBusy());
    }
}

TEST(AddFolderFiles, ClosingTheWindowStopsTheWalk) {
    AddWindow w;
    w.files.file("root/a/x.txt");
    // The command runs from the program's event loop, as a click would; the window is
    // closed at the walk's first yield, which ends the loop once the command returns.
    QTimer::singleShot(0, &w.form, [&] {
        QTimer::singleShot(0, &w.form, [&] { w.form.close(); });
        AddFolder(w, "*", w.files.path() / "root");
    });
    QTimer guard;  // a guard, not a timing
    guard.setSingleShot(true);
    // The guard exits the loop with 1 after five seconds, so a walk that never stops fails the
    // check on exec instead of hanging; a close that ends the loop returns 0.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(w.form.quitRequested());
    // Closing stops the walk before anything is appended and without any message box.
    EXPECT_TRUE(w.items().isEmpty());
    EXPECT_TRUE(w.ui.messageBoxes().empty());
    EXPECT_FALSE(w.form.isBusy());
}

// With a zero interval, each of five calls runs the first callback and the second. With an hour's
// interval, only the first of 1000 calls does, and pumps() counts that one.
TEST(WalkPump, LetsEventsRunAtMostOncePerInterval) {
    int pumps = 0;
    int shown = 0;
    WalkPump often([&] { ++pumps; }, [&] { ++shown; }, {}, std::chrono::milliseconds(0));
    for (int i = 0; i < 5; ++i)
        often();
    EXPECT_EQ(pumps, 5);
    EXPECT_EQ(shown, 5);

    pumps = 0;
    WalkPump seldom([&] { ++pumps; }, {}, {}, std::chrono::hours(1));
    for (int i = 0; i < 1000; ++i)
        seldom();
    EXPECT_EQ(pumps, 1);  // the first yield always lets events run
    EXPECT_EQ(seldom.pumps(), 1);
}

// The first call runs the callback, which marks the program as ending. The ending check then makes
// that same call raise WalkStopped.
TEST(WalkPump, RaisesWalkStoppedOnceTheProgramIsEnding) {
    bool ending = false;
    WalkPump pump([&] { ending = true; }, {}, [&] { return ending; }, std::chrono::milliseconds(0));
    EXPECT_THROW(pump(), WalkStopped);
}

}  // namespace
}  // namespace crds

// "Add File(s)": the dialog as shown, the dialog's result split into list items, the
// drive-root repair of several files chosen in a root, and the resume rules when a
// statement fails.
#include <gtest/gtest.h>

#include <QChar>
#include <QStringList>
#include <functional>
#include <map>

#include "gui/commands/drive_root_repair.h"
#include "gui/report/numbered_handler.h"
#include "support/add_window.h"

namespace crds {
namespace {

using test::AddWindow;
using test::ScriptedUiServices;

// The dialog's FileName for the given parts: the folder then the names, NUL between.
QString Joined(const QStringList& parts) {
    return parts.join(QChar(u'\0'));
}

// An empty answer stands for Cancel: exactly one dialog is shown, with the title, filter string
// and owner checked, and the listed item is left alone.
TEST(AddFiles, ShowsTheMultipleSelectionDialogAndCancelAddsNothing) {
    AddWindow w;
    w.form.fileList().append(QStringLiteral("/kept/before.txt"));
    w.ui.answerOpenFile(QString());
    w.form.PushButton1_Click();

    ASSERT_EQ(w.ui.shown().size(), 1u);  // the dialog, and no message after it
    const auto& dialog = w.ui.shown().front();
    EXPECT_EQ(dialog.kind, ScriptedUiServices::Kind::OpenFileDialog);
    EXPECT_EQ(dialog.title, "Add File(s) - Hold Ctrl or Shift to select multiple files");
    EXPECT_EQ(dialog.extra, "All Files (*.*)|*.*|");
    EXPECT_EQ(dialog.owner, &w.form);
    EXPECT_EQ(w.items(), QStringList{"/kept/before.txt"});
}

// One dialog answer and the items it must append after the one already listed; name labels the
// case in failure output.
struct ChoiceCase {
    const char* name;
    QString fileName;  // what the dialog returns
    QStringList added;
};

// A single path is appended whole. Several parts are read as a folder followed by names and joined
// with '/'. Only several names chosen in "/" get their built "//name" repaired. Names are neither
// trimmed nor checked on disk, and duplicates of listed items are not dropped.
TEST(AddFiles, AppendsTheChosenFilesAfterTheListedOnes) {
    const ChoiceCase cases[] = {
        {"one file, as given", "/data/a.txt", {"/data/a.txt"}},
        {"several files, in the dialog's order",
         Joined({"/data", "b.txt", "a.txt"}),
         {"/data/b.txt", "/data/a.txt"}},
        {"several files in the root: the doubled separator is repaired",
         Joined({"/", "a.txt", "b.txt"}),
         {"/a.txt", "/b.txt"}},
        {"one file is never repaired", "//a.txt", {"//a.txt"}},
        {"names kept exactly: blanks, case, no existence check",
         Joined({"/no such", " A.TXT ", "x"}),
         {"/no such/ A.TXT ", "/no such/x"}},
        {"a file already listed is listed again", "/kept/before.txt", {"/kept/before.txt"}},
    };
    // Each case starts from a fresh window so its answers and items cannot leak into the next.
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        AddWindow w;
        w.form.fileList().append(QStringLiteral("/kept/before.txt"));
        w.ui.answerOpenFile(c.fileName);
        w.form.PushButton1_Click();
        EXPECT_EQ(w.items(), QStringList{"/kept/before.txt"} + c.added);
        EXPECT_TRUE(w.ui.messageBoxes().empty());
        // scriptDone requires every scripted answer to have been used up by the command.
        EXPECT_TRUE(w.ui.scriptDone());
    }
}

// Two identical choices append all four paths, in dialog order, with no merging.
TEST(AddFiles, ChoosingTheSameFilesTwiceListsThemTwice) {
    AddWindow w;
    for (int i = 0; i < 2; ++i) {
        w.ui.answerOpenFile(Joined({"/d", "a", "b"}));
        w.form.PushButton1_Click();
    }
    EXPECT_EQ(w.items(), (QStringList{"/d/a", "/d/b", "/d/a", "/d/b"}));
}

// fails decides, from a statement number and how many times that statement has run, whether the
// injected fault hits it; reported holds the statement numbers expected in error reports.
struct FaultCase {
    const char* name;
    std::function<bool(int number, int pass)> fails;  // pass: 1 for a statement's first run
    QString fileName;
    QStringList added;
    QList<int> reported;
};

// Each case fails one statement and checks what still goes in. For example, 140 failing on pass 1
// drops "/d/a" while "/d/b" is appended on pass 2. Also, 138 failing on pass 2 repairs "/a" but
// leaves "//b" as built.
TEST(AddFiles, AFailingStatementIsReportedAndTheHandlerGoesOn) {
    const QString two = Joined({"/d", "a", "b"});
    const FaultCase cases[] = {
        {"the dialog fails: nothing chosen", [](int n, int) { return n == 112; }, two, {}, {112}},
        {"one append of several fails: the others still go in",
         [](int n, int pass) { return n == 140 && pass == 1; },
         two,
         {"/d/b"},
         {140}},
        {"the repair fails: the path goes in as built",
         [](int n, int pass) { return n == 138 && pass == 2; },
         Joined({"/", "a", "b"}),
         {"/a", "//b"},
         {138}},
        {"the loop's step fails: the loop ends",
         [](int n, int) { return n == 142; },
         two,
         {"/d/a"},
         {142}},
        {"the single file's append fails", [](int n, int) { return n == 122; }, "/d/a", {}, {122}},
        {"the one-file test fails: its branch runs, then the handler ends",
         [](int n, int) { return n == 118; },
         two,
         {"/d"},
         {118}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        AddWindow w;
        // passes counts runs per statement number, so fails sees 1 on a statement's first run and
        // 2 on its second.
        std::map<int, int> passes;
        // Faults apply only to the named handler and last while this object is in scope, that is,
        // for one case.
        InjectedFaults faults("PushButton1_Click",
                              [&](int number) { return c.fails(number, ++passes[number]); });
        w.ui.answerOpenFile(c.fileName);
        w.form.PushButton1_Click();
        EXPECT_EQ(w.items(), c.added);
        EXPECT_EQ(w.reportedLines(), c.reported);
        // Each error box must carry the title and the handler's location text.
        for (const auto& box : w.ui.messageBoxes()) {
            EXPECT_EQ(box.title, "Application Error");
            EXPECT_TRUE(box.text.contains("in Vantorel11/7/2013.Form1.PushButton1_Click at line "));
        }
    }
}

// Only a leading doubled separator becomes one. A doubled separator further in, a relative path
// and the empty string are returned unchanged.
TEST(RepairDriveRoot, TakesTheDoubledSeparatorAfterTheRootBackToOne) {
    const std::pair<QString, QString> cases[] = {
        {"//a.txt", "/a.txt"},      {"//a/x.txt", "/a/x.txt"}, {"/a.txt", "/a.txt"},
        {"/a//b.txt", "/a//b.txt"}, {"a//b", "a//b"},          {"", ""},
    };
    for (const auto& [built, repaired] : cases)
        EXPECT_EQ(RepairDriveRoot(built), repaired) << built.toStdString();
}

}  // namespace
}  // namespace crds

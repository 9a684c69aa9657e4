// "Load Sample/Example Files": the files directly inside Samples/ beside the program, the
// question about opening the folder with both answers, with and without the folder, and
// the sample files the build ships.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <map>

#include "gui/report/numbered_handler.h"
#include "support/add_window.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::AddWindow;
using test::ScriptedUiServices;

// The handler's question is compared whole, so any change to its wording has to be matched here.
const QString kQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

// Builds the path the handler is expected to list: the program folder's text, then "/Samples/",
// then the bare name, with nothing normalised.
QString SampleItem(const AddWindow& w, const char* name) {
    return test::Text(w.program.path()) + "/Samples/" + name;
}

TEST(LoadSampleFiles, ListsTheSamplesAndAsksWhetherToOpenTheirFolder) {
    struct Case {
        const char* name;
        std::function<void(AddWindow&)> prepare;
        QStringList samples;  // names, in listing order
    };
    // Three folder states, each run with both answers, give six fresh windows; an absent folder
    // and an empty one must both list nothing yet still ask the question.
    const Case cases[] = {
        {"no Samples folder", [](AddWindow&) {}, {}},
        {"an empty Samples folder", [](AddWindow& w) { w.program.folder("Samples"); }, {}},
        {"files directly inside, none left out; subfolders ignored",
         [](AddWindow& w) {
             // The files are made out of name order. The expected listing keeps the dot and tilde
             // names but drops sub/c.txt, and comes out sorted: ".hidden", then "a.txt", then
             // "b.doc", then "~x.txt".
             for (const char* file : {"Samples/b.doc", "Samples/a.txt", "Samples/~x.txt",
                                      "Samples/.hidden", "Samples/sub/c.txt"}) {
                 w.program.file(file);
             }
         },
         {".hidden", "a.txt", "b.doc", "~x.txt"}},
    };
    for (const Case& c : cases) {
        for (const auto answer : {UiServices::Answer::No, UiServices::Answer::Yes}) {
            SCOPED_TRACE(c.name);
            AddWindow w;
            c.prepare(w);
            // An entry already in the list has to stay first, so the samples are appended after it
            // rather than replacing it.
            w.form.fileList().append(QStringLiteral("/kept"));
            // The answer is queued before the click because the handler asks its question during
            // PushButton9_Click.
            w.ui.answerMessage(answer);
            w.form.PushButton9_Click();

            QStringList expected{"/kept"};
            for (const QString& name : c.samples)
                expected.append(SampleItem(w, name.toUtf8().constData()));
            EXPECT_EQ(w.items(), expected);

            // There is exactly one box in every case, since the question is asked even when no
            // sample was found.
            ASSERT_EQ(w.ui.messageBoxes().size(), 1u);
            const auto box = w.ui.messageBoxes().front();
            EXPECT_EQ(box.text, kQuestion);
            EXPECT_EQ(box.title, "Completely Remove Documents From Storage");
            EXPECT_EQ(box.icon, UiServices::Icon::None);
            EXPECT_EQ(box.buttons, UiServices::Buttons::YesNo);
            // Only Yes opens the folder, and the path given ends with a slash; No launches
            // nothing.
            EXPECT_EQ(w.ui.launched(ScriptedUiServices::Kind::OpenFolder),
                      answer == UiServices::Answer::Yes
                          ? QStringList{test::Text(w.program.path()) + "/Samples/"}
                          : QStringList{});
        }
    }
}

// Nothing clears earlier entries or skips duplicates, so two clicks list a.txt twice.
TEST(LoadSampleFiles, EveryClickListsTheSamplesAgain) {
    AddWindow w;
    w.program.file("Samples/a.txt");
    for (int i = 0; i < 2; ++i) {
        w.ui.answerMessage(UiServices::Answer::No);
        w.form.PushButton9_Click();
    }
    EXPECT_EQ(w.items(), (QStringList{SampleItem(w, "a.txt"), SampleItem(w, "a.txt")}));
}

TEST(LoadSampleFiles, AFailingStatementIsReportedAndTheHandlerGoesOn) {
    {
        // One append fails: the next sample still goes in.
        AddWindow w;
        w.program.file("Samples/a.txt");
        w.program.file("Samples/b.txt");
        // Passes are counted per statement so the fault fires only on the first pass through
        // statement 104, the append of a.txt. The later pass for b.txt then succeeds.
        std::map<int, int> passes;
        InjectedFaults faults("PushButton9_Click",
                              [&](int n) { return n == 104 && ++passes[n] == 1; });
        w.ui.answerMessage(UiServices::Answer::No);
        w.form.PushButton9_Click();
        EXPECT_EQ(w.items(), QStringList{SampleItem(w, "b.txt")});
        EXPECT_EQ(w.reportedLines(), QList<int>{104});
    }
    {
        // The question fails: the folder is opened, as the statement after it.
        AddWindow w;
        // No answer is scripted here because the statement that asks the question fails before any
        // box appears.
        InjectedFaults faults("PushButton9_Click", {106});
        w.form.PushButton9_Click();
        EXPECT_EQ(w.reportedLines(), QList<int>{106});
        // The handler carries on to the statement after the question, which opens the folder even
        // though nothing was answered.
        EXPECT_EQ(w.ui.launched(ScriptedUiServices::Kind::OpenFolder).size(), 1);
    }
}

TEST(LoadSampleFiles, ListsTheShippedSamples) {
    AddWindow w;
    // The samples the build ships are copied into the program folder, so the real files are the
    // ones checked.
    fs::copy(test::ShippedSideFiles() / "Samples", w.program.path() / "Samples");
    w.ui.answerMessage(UiServices::Answer::No);
    w.form.PushButton9_Click();
    EXPECT_EQ(w.items(),
              (QStringList{SampleItem(w, "Sample Letter.rtf"), SampleItem(w, "Sample Notes.txt"),
                           SampleItem(w, "Sample Picture.png")}));

    // A text, a document and a picture, each a few kilobytes, as their kinds begin.
    const std::pair<const char*, QByteArray> kinds[] = {
        {"Sample Letter.rtf", "{\\rtf1"},
        {"Sample Notes.txt", "Sample Notes"},
        {"Sample Picture.png", "\x89PNG\r\n\x1a\n"},
    };
    for (const auto& [name, start] : kinds) {
        QFile file(SampleItem(w, name));
        // The file's name is streamed into each check so that a failure says which sample broke.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray content = file.readAll();
        EXPECT_TRUE(content.startsWith(start)) << name;
        EXPECT_GE(content.size(), 1000) << name;
        EXPECT_LE(content.size(), 8192) << name;
    }
}

}  // namespace
}  // namespace crds

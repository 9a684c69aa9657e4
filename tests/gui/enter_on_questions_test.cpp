// Enter on the real message boxes, as a user closes "Done." without reading on: a
// question that starts something long or destructive must answer No to it, so that
// nothing starts; a plain question and an OK box take Enter as before.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "common/small_disk.h"
#include "common/temp_folder.h"
#include "gui/commands/deletion_run.h"
#include "gui/commands/free_space_wipe_run.h"
#include "gui/common/path_qstring.h"
#include "gui/report/qt_ui_services.h"
#include "gui/window/form1.h"
#include "support/test_window.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using Answer = UiServices::Answer;
using Buttons = UiServices::Buttons;

// Presses Enter on every modal box that opens while `call` runs, and gives the texts
// of the boxes it closed.
std::vector<QString> PressEnterOnEveryBox(const std::function<void()>& call) {
    // Each box's text is recorded before Enter closes it, so the caller can check both how many
    // boxes opened and which box took the key.
    std::vector<QString> texts;
    QTimer presser;
    // The timer is created in the caller's thread, so it keeps firing inside the event loop of
    // each modal box that call() opens. That is how Enter reaches a box while call() is still
    // blocked waiting for it.
    presser.setInterval(20);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Before the first box appears, between boxes, or while a box is still opening, no visible
        // message box is active, so the tick does nothing and the next tick tries again.
        if (box == nullptr || !box->isVisible())
            return;
        texts.push_back(box->text());
        QTest::keyClick(box, Qt::Key_Return);
    });
    presser.start();
    call();
    // Stopping right after call() returns keeps later ticks from pressing Enter on a box opened by
    // other code in the same test.
    presser.stop();
    return texts;
}

TEST(EnterOnQuestions, PressesTheDefaultTheCallerChose) {
    struct Case {
        const char* name;
        Buttons buttons;
        Answer defaultAnswer;
        Answer expected;
    };
    const Case cases[] = {
        {"a question that starts something long", Buttons::YesNo, Answer::No, Answer::No},
        {"a plain question", Buttons::YesNo, Answer::Yes, Answer::Yes},
        {"a message", Buttons::Ok, Answer::Ok, Answer::Ok},
        // Save Report… beside them never takes Enter.
        {"a closing message", Buttons::OkSaveReport, Answer::Ok, Answer::Ok},
        {"a closing question", Buttons::YesNoSaveReport, Answer::No, Answer::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtUiServices ui;
        // Ok is not an answer a Yes/No box gives, so in the question cases only the value
        // messageBox returns can match the expected Yes or No.
        Answer answer = Answer::Ok;
        const auto shown = PressEnterOnEveryBox([&] {
            answer = ui.messageBox(nullptr, "Text", "Title", UiServices::Icon::Question, c.buttons,
                                   c.defaultAnswer);
        });
        // Exactly one box must open per case; a second box would mean Enter did not close the
        // first one.
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_EQ(answer, c.expected);
    }
}

class EnterOnRunQuestions : public ::testing::Test {
protected:
    void SetUp() override { test::WipeSettings(); }

    QtUiServices ui;
    test::TestProgramFolder programFolder{false};
    std::unique_ptr<Form1> form =
        std::make_unique<Form1>(ui, test::QuietOptions(programFolder.path()));
    test::TempFolder folder;
};

TEST_F(EnterOnRunQuestions, EnterOnStartDeletingDeletesNothing) {
    const fs::path file = folder.path() / "kept.txt";
    std::ofstream(file) << "still here";
    form->fileList().append(PathToQString(file));

    // RunDeletion asks its confirmation first. Enter takes that box's default, No, so the run ends
    // before it deletes or removes anything from the list.
    const auto shown = PressEnterOnEveryBox([&] { RunDeletion(form->context()); });

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith("Are you sure you wish to delete these files PERMANENTLY?"))
        << shown[0].toStdString();
    // The file's presence and the single list entry show that No stopped the run before it touched
    // either the disk or the list.
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(form->fileList().count(), 1);
}

TEST_F(EnterOnRunQuestions, EnterOnTheWipeOfferAfterDoneStartsNoWipe) {
    test::SmallDisk disk;
    int writes = 0;
    disk.onWrite = [&] { ++writes; };
    FreeSpaceWipeOptions options;
    options.largestChunk = 256 * 1024;
    options.largestFile = test::kMiB;
    options.target = &disk;
    const std::vector<WipeFreePlace> places = {{folder.path(), "btrfs", folder.path()}};

    // Only the "Done." box may open. A wipe started by Enter would write to the simulated disk and
    // create fill files in the folder, which the three checks below would catch.
    const auto shown = PressEnterOnEveryBox(
        [&] { CloseRunWithWipeOffer(form->context(), "Done.", places, options); });

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith("Done.")) << shown[0].toStdString();
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(disk.created.empty());
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
}  // namespace crds

// The closing message of a run whose files' old content stayed on their file systems,
// scripted through the UI seam: the question, the wipe on Yes with the window's bar
// and busy state, nothing on No, and Stop or a close of the window in the middle, which
// must leave no fill behind. The disk is a small simulated one; its fill files are real
// files in a temporary folder.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "common/small_disk.h"
#include "common/temp_folder.h"
#include "gui/commands/free_space_wipe_run.h"
#include "gui/window/file_list_view.h"
#include "gui/window/form1.h"
#include "support/scripted_ui_services.h"
#include "support/test_window.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::ScriptedUiServices;
using test::SmallDisk;
using Answer = UiServices::Answer;

const QString kDone = QStringLiteral(
    "Done.\n\n1 file was overwritten, but its file system kept "
    "its old content elsewhere:\n/x/a.txt");

class FreeSpaceWipeRunTest : public ::testing::Test {
protected:
    void SetUp() override { test::WipeSettings(); }

    // Two file systems, each a temporary folder of its own on the simulated disk.
    std::vector<WipeFreePlace> places() const {
        return {{first.path(), "btrfs", first.path()}, {second.path(), "zfs", second.path()}};
    }
    FreeSpaceWipeOptions onDisk() {
        FreeSpaceWipeOptions options;
        options.largestChunk = 256 * 1024;
        options.largestFile = test::kMiB;
        options.target = &disk;
        return options;
    }
    bool leftBehind() const { return !fs::is_empty(first.path()) || !fs::is_empty(second.path()); }

    ScriptedUiServices ui;
    test::TestProgramFolder programFolder{false};
    std::unique_ptr<Form1> form =
        std::make_unique<Form1>(ui, test::QuietOptions(programFolder.path()));
    test::TempFolder first, second;
    SmallDisk disk;
};

TEST_F(FreeSpaceWipeRunTest, AsksAfterDoneAndWipesEveryFileSystemOnYes) {
    // What the window looks like while the fill runs.
    std::vector<int> bar;
    bool alwaysBusy = true;
    disk.onWrite = [&] {
        bar.push_back(form->progress());
        // Busy as a run is: the other commands refused, the run's button reads Stop.
        const auto* start = form->findChild<QPushButton*>("PushButton2");
        alwaysBusy = alwaysBusy && form->isBusy() &&
                     form->mousePointer() == MousePointer::Hourglass &&
                     !form->findChild<QPushButton*>("PushButton1")->isEnabled() &&
                     start->isEnabled() && start->text() == "&Stop";
    };
    // One disk for both: 2 MiB for the first, then 2 MiB more appear for the second.
    disk.capacity = 2 * test::kMiB;
    disk.roomFound = {0, 2 * test::kMiB};
    ui.answerMessage(Answer::Yes);
    CloseRunWithWipeOffer(form->context(), kDone, places(), onDisk());

    const auto boxes = ui.messageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    const QString question = boxes[0].text;
    EXPECT_TRUE(question.startsWith(kDone + "\n\nThe file systems btrfs at "))
        << question.toStdString();
    EXPECT_TRUE(question.contains("\ncrds-cli wipe-free " + QString::fromStdString(first.path())))
        << question.toStdString();
    EXPECT_TRUE(
        question.endsWith("Wipe the free space of these file systems now? Until it ends "
                          "the disk is full: other programs may fail to write meanwhile."))
        << question.toStdString();
    EXPECT_EQ(boxes[0].buttons, UiServices::Buttons::YesNo);
    EXPECT_EQ(boxes[0].icon, UiServices::Icon::Question);

    // Both were wiped, one after the other, and said so in one closing message.
    const QString summary = boxes[1].text;
    EXPECT_EQ(summary.count("The fill was removed."), 2) << summary.toStdString();
    EXPECT_EQ(summary.count("Overwrote 2.0 MiB of free space on "), 2) << summary.toStdString();
    EXPECT_FALSE(leftBehind());
    EXPECT_EQ(disk.used, disk.capacity);

    ASSERT_FALSE(bar.empty());
    EXPECT_TRUE(alwaysBusy);
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
    EXPECT_LE(bar.front(), 5);
    EXPECT_GE(bar.back(), 90);  // the second file system is the second half of the bar
    EXPECT_FALSE(form->isBusy());
    EXPECT_EQ(form->progress(), 0);
    EXPECT_EQ(form->mousePointer(), MousePointer::Default);
    EXPECT_TRUE(ui.scriptDone());
}

TEST_F(FreeSpaceWipeRunTest, NoWritesNothingAndNoPlacesIsThePlainDoneMessage) {
    ui.answerMessage(Answer::No);
    CloseRunWithWipeOffer(form->context(), kDone, places(), onDisk());
    EXPECT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_TRUE(disk.created.empty());

    ui.forget();
    CloseRunWithWipeOffer(form->context(), QStringLiteral("Done."), {}, onDisk());
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.messageBoxes()[0].text, QStringLiteral("Done."));
    EXPECT_EQ(ui.messageBoxes()[0].buttons, UiServices::Buttons::Ok);
    EXPECT_TRUE(disk.created.empty());
    EXPECT_FALSE(leftBehind());
}

// Stop, by the button or by Esc, in the middle of the first file system: the fill is
// removed, the second is not started, and the summary says it was stopped.
TEST_F(FreeSpaceWipeRunTest, StopEndsTheWipeAndRemovesTheFill) {
    form->show();
    QPushButton* button = form->findChild<QPushButton*>(QStringLiteral("PushButton2"));
    ASSERT_NE(button, nullptr);
    const std::vector<std::pair<const char*, std::function<void()>>> presses = {
        {"the button", [&] { QTest::mouseClick(button, Qt::LeftButton); }},
        {"Esc", [&] { QTest::keyClick(&form->listView(), Qt::Key_Escape); }},
    };
    for (const auto& [how, press] : presses) {
        SCOPED_TRACE(how);
        ui.forget();
        SmallDisk fresh;
        fresh.capacity = 64 * test::kMiB;
        int writes = 0;
        fresh.onWrite = [&, &press = press] {
            if (++writes != 3)
                return;
            EXPECT_EQ(button->text(), "&Stop");
            EXPECT_TRUE(button->isEnabled());
            press();
        };
        FreeSpaceWipeOptions options = onDisk();
        options.target = &fresh;
        ui.answerMessage(Answer::Yes);
        CloseRunWithWipeOffer(form->context(), kDone, places(), options);

        EXPECT_EQ(writes, 3);
        EXPECT_FALSE(leftBehind());
        EXPECT_EQ(fresh.flushed.size(), fresh.created.size());
        const auto boxes = ui.messageBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        const QString summary = boxes[1].text;
        EXPECT_TRUE(summary.startsWith("Stopped: overwrote 768.0 KiB of free space on smalldisk"))
            << summary.toStdString();
        EXPECT_EQ(summary.count("of free space on"), 1) << "the second file system was not started";
        EXPECT_EQ(button->text(), "&Start Deleting File(s)");
        EXPECT_FALSE(form->isBusy());
        EXPECT_EQ(form->progress(), 0);
    }
}

TEST_F(FreeSpaceWipeRunTest, ClosingTheWindowStopsTheWipeAndRemovesTheFill) {
    disk.capacity = 64 * test::kMiB;
    int writes = 0;
    disk.onWrite = [&] {
        if (++writes == 4)
            form->close();
    };
    ui.answerMessage(Answer::Yes);
    CloseRunWithWipeOffer(form->context(), kDone, places(), onDisk());

    EXPECT_LT(writes, 8);  // stopped at the next chunk, and the second never started
    EXPECT_FALSE(leftBehind());
    EXPECT_EQ(disk.flushed.size(), disk.created.size());
    EXPECT_EQ(ui.messageBoxes().size(), 1u) << "the program is ending: no closing message";
}

}  // namespace
}  // namespace crds

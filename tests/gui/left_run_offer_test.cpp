// The window's runs keep the record a run cut short is found by, and at start-up the
// window offers what such a run left: one question with No as its default; No touches
// nothing, Yes finishes the run's half-done file and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "common/forwarding_layer.h"
#include "common/killed_run.h"
#include "common/temp_folder.h"
#include "engine/engine.h"
#include "gui/commands/deletion_run.h"
#include "gui/commands/left_run_offer.h"
#include "gui/common/path_qstring.h"
#include "gui/window/form1.h"
#include "support/scripted_ui_services.h"
#include "support/test_window.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::KilledRun;
using test::KilledRunContent;
using test::ReadAll;
using test::ScriptedUiServices;
using test::TempFolder;

TEST(LeftRunOffer, AsksOnceWithNoAsDefaultAndFinishesOnlyOnYes) {
    for (const auto answer : {UiServices::Answer::No, UiServices::Answer::Yes}) {
        const bool yes = answer == UiServices::Answer::Yes;
        SCOPED_TRACE(yes ? "Yes" : "No");
        const TempFolder temp;
        const KilledRun run(temp);
        const std::string before = ReadAll(run.left);
        ScriptedUiServices ui;
        ui.answerMessage(answer);
        Engine engine;
        OfferLeftRuns(ui, nullptr, engine);
        EXPECT_TRUE(ui.scriptDone());
        const auto boxes = ui.messageBoxes();
        ASSERT_EQ(boxes.size(), yes ? 2u : 1u);
        const auto& question = boxes.front();
        EXPECT_EQ(question.buttons, UiServices::Buttons::YesNo);
        EXPECT_EQ(question.defaultAnswer, UiServices::Answer::No);
        EXPECT_TRUE(question.text.startsWith("1 file from a run that was interrupted on "))
            << question.text.toStdString();
        EXPECT_TRUE(question.text.contains("is still on the disk, partly overwritten, as:\n" +
                                           QString::fromStdString(run.left.string())))
            << question.text.toStdString();
        EXPECT_TRUE(question.text.endsWith("Finish destroying it?"));
        EXPECT_EQ(!fs::exists(run.left), yes);
        if (!yes) {
            EXPECT_EQ(ReadAll(run.left), before);
        }
        EXPECT_EQ(ReadAll(run.notStarted), KilledRunContent());
        EXPECT_EQ(ReadAll(run.bystander), KilledRunContent());
        EXPECT_EQ(run.Records().empty(), yes);
    }
}

TEST(LeftRunOffer, NothingLeftAsksNothing) {
    const TempFolder temp;
    ::setenv("XDG_STATE_HOME", (temp / "state").c_str(), 1);
    ScriptedUiServices ui;
    Engine engine;
    OfferLeftRuns(ui, nullptr, engine);
    EXPECT_TRUE(ui.shown().empty());
}

// The files the records in the state folder name, read when the run first opens a file
// to rewrite it.
class RecordWatchingLayer final : public test::ForwardingLayer {
public:
    explicit RecordWatchingLayer(fs::path records) : records_(std::move(records)) {}
    std::set<fs::path> recorded;
    bool looked = false;

private:
    std::unique_ptr<OpenFile> Wrap(std::unique_ptr<OpenFile> file, const fs::path&,
                                   Opened how) override {
        if (how == Opened::Update && !looked) {
            looked = true;
            for (const auto& entry : fs::directory_iterator(records_)) {
                if (const auto parsed = ParseRecord(ReadAll(entry.path()))) {
                    for (const auto& one : parsed->second)
                        recorded.insert(one.Path());
                }
            }
        }
        return file;
    }
    fs::path records_;
};

class WindowRunRecord : public ::testing::Test {
protected:
    void SetUp() override {
        test::WipeSettings();
        ::setenv("XDG_STATE_HOME", (temp / "state").c_str(), 1);
    }
    // A window of its own for each run: its Yes, and a No to an offer to wipe free space
    // where the file system would make one.
    void run(const std::vector<fs::path>& files, const std::shared_ptr<FileLayer>& layer) {
        ScriptedUiServices ui;
        Form1 form(ui, test::QuietOptions(programFolder.path()));
        for (const auto& file : files)
            form.fileList().append(PathToQString(file));
        Engine engine;
        engine.SetFileLayer(layer);
        ui.answerMessage(UiServices::Answer::Yes);
        ui.answerMessage(UiServices::Answer::No);
        RunDeletion(form.context(), engine);
    }

    TempFolder temp;
    test::TestProgramFolder programFolder{false};
};

TEST_F(WindowRunRecord, EveryFileIsRecordedBeforeTheFirstIsTouched) {
    const fs::path a = temp.file("d/a.txt", "alpha");
    const fs::path b = temp.file("d/b.txt", "beta");
    auto layer = std::make_shared<RecordWatchingLayer>(temp / "state" / "crds");
    run({a, b}, layer);
    EXPECT_TRUE(layer->looked);
    EXPECT_EQ(layer->recorded, (std::set<fs::path>{a, b}));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(fs::is_empty(temp / "state" / "crds"));
}

// A file the disk did not see go (its removal or the folder's flush failed) keeps the
// record, under its new name; the next start offers it.
TEST_F(WindowRunRecord, AFileNotSeenGoneKeepsTheRecord) {
    struct Case {
        const char* what;
        int failingFlush;
        int failingRemoval;
        LeftState state;  // as the next start finds it
    };
    for (const Case& c : {Case{"removal", 0, 1, LeftState::Interrupted},
                          Case{"flush after the delete", 2, 0, LeftState::Gone}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(temp / "state");
        const fs::path a = temp.file("d/a.txt", "alpha");
        auto layer = std::make_shared<test::FailingFolderLayer>();
        layer->failingFlush = c.failingFlush;
        layer->failingRemoval = c.failingRemoval;
        run({a}, layer);
        std::vector<LeftRun> runs = FindLeftRuns();
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_EQ(runs[0].files.size(), 1u);
        EXPECT_EQ(runs[0].files[0].recorded.folder, a.parent_path());
        // Under the name the run gave it: offered as half done where it still is.
        EXPECT_NE(runs[0].files[0].recorded.name, a.filename());
        EXPECT_EQ(runs[0].files[0].state, c.state);
        if (c.state == LeftState::Interrupted) {
            EXPECT_EQ(runs[0].files[0].now, runs[0].files[0].recorded.Path());
        }
        EXPECT_EQ(runs[0].Remove(), "");
        fs::remove_all(temp / "d");
    }
}

}  // namespace
}  // namespace crds

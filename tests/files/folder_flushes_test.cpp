// Folder flushes shared by files under way at once: a flush covers only the calls made
// before it began, its failure is the failure of each of them, and in a deletion run the
// files it covered are reported not destroyed and kept in the run's record.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/forwarding_layer.h"
#include "common/temp_folder.h"
#include "engine/engine.h"
#include "files/deletion/file_deletion.h"
#include "files/deletion/folder_flushes.h"
#include "files/deletion/parallel_run.h"
#include "files/deletion/run_record.h"
#include "platform/folder_handle.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Waits, however long it takes, until `done` holds.
void WaitUntil(const std::function<bool()>& done) {
    while (!done())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Folder flushes that count themselves; the first waits until it is let go, and the
// ones numbered in `failing` fail as a disk with an I/O error does.
class GatedFlushes final : public test::ForwardingLayer {
public:
    std::set<int> failing;
    std::function<void()> beforeFirst;  // the first flush waits for this to return

    void FlushFolder(const FolderHandle& folder) override {
        const int number = ++made_;
        if (number == 1 && beforeFirst)
            beforeFirst();
        if (failing.count(number) != 0)
            throw RuntimeError(ErrorNumber::PathFileAccess,
                               DescribeFileError("Device I/O error", folder.path()));
        ForwardingLayer::FlushFolder(folder);
    }
    int made() const { return made_; }

private:
    std::atomic<int> made_{0};
};

TEST(FolderFlushes, OneFlushCoversTheCallsThatCameWhileAnotherRanAndFailsForEachOfThem) {
    const TempFolder temp;
    const auto folder = FolderHandle::Open(temp.folder("a"));
    const auto again = FolderHandle::Open(temp / "a");  // another handle, the same folder
    const auto other = FolderHandle::Open(temp.folder("b"));
    GatedFlushes layer;
    FolderFlushes flushes;
    std::atomic<bool> firstStarted{false}, letGo{false};
    layer.beforeFirst = [&] {
        firstStarted = true;
        WaitUntil([&] { return letGo.load(); });
    };
    layer.failing = {2};
    // The first call's flush is under way; five more come in while it runs.
    std::optional<std::string> firstError;
    std::thread first([&] {
        try {
            flushes.Flush(layer, *folder);
        } catch (const std::exception& error) {
            firstError = error.what();
        }
    });
    WaitUntil([&] { return firstStarted.load(); });
    constexpr int kLater = 5;
    std::vector<std::string> errors(kLater);
    std::vector<std::thread> later;
    for (int i = 0; i < kLater; ++i) {
        later.emplace_back([&, i] {
            try {
                flushes.Flush(layer, i % 2 == 0 ? *folder : *again);
            } catch (const std::exception& error) {
                errors[static_cast<std::size_t>(i)] = error.what();
            }
        });
    }
    WaitUntil([&] { return flushes.Calls() == 1 + kLater; });
    letGo = true;
    first.join();
    for (auto& thread : later)
        thread.join();
    EXPECT_FALSE(firstError) << *firstError;  // its change was flushed before the others'
    // One flush for the five, which failed: each of them has its error.
    EXPECT_EQ(layer.made(), 2);
    EXPECT_EQ(flushes.Made(), 2u);
    for (const auto& error : errors)
        EXPECT_NE(error.find("Device I/O error"), std::string::npos) << error;
    // A later call is not covered by a flush that began before it.
    EXPECT_NO_THROW(flushes.Flush(layer, *folder));
    // Another folder is flushed for itself.
    EXPECT_NO_THROW(flushes.Flush(layer, *other));
    EXPECT_EQ(layer.made(), 4);
}

void UseStateFolder(const fs::path& folder) {
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
}

TEST(FolderFlushes, FilesWhoseSharedFlushFailedAreNotDestroyedAndStayInTheRecord) {
    const TempFolder temp;
    UseStateFolder(temp / "state");
    constexpr std::size_t kFiles = 8;
    std::vector<FileInFolder> files;
    for (std::size_t i = 0; i < kFiles; ++i) {
        const fs::path path = temp.file(fs::path("d") / ("f" + std::to_string(i)), "content");
        files.push_back(FileInFolder{nullptr, path.filename(), path});
    }
    FolderFlushes flushes;
    auto layer = std::make_shared<GatedFlushes>();
    // The first file's rename is flushed alone once every other file has been renamed
    // and asks for its flush; the next flush, which covers those seven, fails.
    layer->beforeFirst = [&] { WaitUntil([&] { return flushes.Calls() == kFiles; }); };
    layer->failing = {2};
    std::vector<FileOutcome> outcomes;
    {
        KeptRunRecord record(files, std::chrono::system_clock::now());
        ASSERT_EQ(record.failure(), "");
        ParallelRun run;
        run.jobs = kFiles;
        outcomes = DeleteEach(
            kFiles,
            [&](Engine& engine, std::size_t index, std::size_t) {
                engine.SetFileLayer(layer);
                FileDeletion file(engine, files[index].path);
                file.ShareFolderFlushes(flushes);
                RunDeletionSteps(file, [](Step, const StepTake& take) { take(); });
                return file.TakeOutcome();
            },
            run);
        ASSERT_EQ(outcomes.size(), kFiles);
        for (std::size_t i = 0; i < kFiles; ++i)
            record.Add(i, outcomes[i]);
        EXPECT_EQ(record.End(), "");
    }
    std::set<fs::path> failed;
    for (const auto& outcome : outcomes) {
        if (outcome.Destroyed())
            continue;
        failed.insert(outcome.scrambled.filename());  // the record knows it by it
        ASSERT_FALSE(outcome.errors.empty());
        EXPECT_EQ(outcome.errors.front().step, Step::Rename);
        EXPECT_NE(outcome.errors.front().description.find("Device I/O error"), std::string::npos);
    }
    EXPECT_EQ(failed.size(), kFiles - 1);
    std::vector<LeftRun> runs = FindLeftRuns();
    ASSERT_EQ(runs.size(), 1u);
    std::set<fs::path> kept;
    for (const auto& left : runs[0].files)
        kept.insert(left.recorded.name);
    EXPECT_EQ(kept, failed);
    EXPECT_EQ(runs[0].Remove(), "");
}

}  // namespace
}  // namespace crds

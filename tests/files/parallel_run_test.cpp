// Deleting a list with several files under way: the outcomes are those of one file at
// a time, in list order; a stop starts no new file and lets the ones under way end;
// progress comes on the caller's thread only and ends at the whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_folder.h"
#include "engine/engine.h"
#include "files/deletion/link_groups.h"
#include "files/deletion/parallel_run.h"
#include "files/deletion/run_summary.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Each listed path through the whole per-file sequence.
std::vector<FileOutcome> DeleteFiles(const std::vector<fs::path>& files, const ParallelRun& run) {
    return DeleteEach(
        files.size(),
        [&files](Engine& engine, std::size_t index, std::size_t) {
            return DeleteListedFile(engine, files[index]);
        },
        run);
}

// What a report shows of an outcome, with the folder taken out of every path (two runs
// use two folders) and without the scrambled name (it is random).
std::string Describe(const FileOutcome& outcome, const fs::path& folder) {
    std::string text = outcome.listed.string() + " renamed=" + std::to_string(outcome.renamed) +
                       " rewrite=" + std::to_string(static_cast<int>(outcome.rewrite)) +
                       " status=" + std::to_string(static_cast<int>(outcome.status)) + " " +
                       outcome.message + " deleted=" + std::to_string(outcome.deleted);
    for (const auto& error : outcome.errors)
        text += " [" + std::to_string(static_cast<int>(error.step)) + "] " + error.description;
    for (std::size_t at; (at = text.find(folder.string())) != std::string::npos;)
        text.replace(at, folder.string().size(), "DIR");
    return text;
}

// A list that gives every kind of outcome: destroyed, missing, empty, a folder, a
// symbolic link, a big file that takes the engine's second thread.
std::vector<fs::path> MixedList(const TempFolder& tree) {
    std::vector<fs::path> list;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "f" + std::to_string(i);
        switch (i % 8) {
            case 1:
                list.push_back(tree.path() / (name + ".missing"));
                break;
            case 3:
                list.push_back(tree.file(name + ".empty", ""));
                break;
            case 5:
                list.push_back(tree.folder(name + ".folder"));
                break;
            case 6:
                list.push_back(tree.path() / (name + ".link"));
                fs::create_symlink(tree.file(name + ".target", "kept"), list.back());
                break;
            case 7:
                list.push_back(tree.file(name + ".big", std::string(std::size_t{3} << 20, 'q')));
                break;
            default:
                list.push_back(tree.file(name + ".txt", "content of " + name));
                break;
        }
    }
    return list;
}

TEST(ParallelRun, OutcomesAreThoseOfOneFileAtATimeInListOrder) {
    std::vector<std::string> expected;
    {
        const TempFolder tree;
        ParallelRun run;
        run.jobs = 1;
        for (const auto& outcome : DeleteFiles(MixedList(tree), run))
            expected.push_back(Describe(outcome, tree.path()));
    }
    ASSERT_EQ(expected.size(), 40u);
    for (const std::size_t jobs : {2, 3, 8, 64}) {
        SCOPED_TRACE(jobs);
        const TempFolder tree;
        ParallelRun run;
        run.jobs = jobs;
        std::vector<std::string> seen;
        for (const auto& outcome : DeleteFiles(MixedList(tree), run))
            seen.push_back(Describe(outcome, tree.path()));
        EXPECT_EQ(seen, expected);
        for (const auto& entry : fs::directory_iterator(tree.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.ends_with(".folder") || name.ends_with(".target")) << name;
        }
    }
}

TEST(ParallelRun, StopStartsNoNewFileAndLetsTheOnesUnderWayEnd) {
    for (const std::size_t jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        const TempFolder tree;
        std::vector<fs::path> list;
        for (int i = 0; i < 30; ++i)
            list.push_back(tree.file("f" + std::to_string(i), std::string(1000, 'a' + i % 26)));
        std::atomic<int> asked{0};
        ParallelRun run;
        run.jobs = jobs;
        // Asked once per file started, and once more by each job that then stops.
        run.stopRequested = [&] { return ++asked > 10; };
        const auto outcomes = DeleteFiles(list, run);
        ASSERT_EQ(outcomes.size(), 10u);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i < outcomes.size()) {
                EXPECT_EQ(outcomes[i].listed, list[i]);
                EXPECT_TRUE(outcomes[i].Destroyed()) << i;
                EXPECT_FALSE(fs::exists(list[i])) << i;
            } else {
                EXPECT_TRUE(fs::exists(list[i])) << "not started: " << i;
            }
        }
        // Nothing half done: only the files never started are left.
        EXPECT_EQ(std::distance(fs::directory_iterator(tree.path()), fs::directory_iterator()), 20);
    }
}

TEST(ParallelRun, FilesInOneTurnNeverRunAtOnceAndKeepTheirOrder) {
    // Three groups spread over the list, each in its own turn, and files of no group.
    const std::vector<std::size_t> turns = {0, kNoTurns, 0, 3, kNoTurns, 3, 0, 3, kNoTurns, 0};
    for (const std::size_t jobs : {2, 4, 10}) {
        SCOPED_TRACE(jobs);
        std::mutex mutex;
        std::vector<std::size_t> order;
        std::vector<int> underWay(turns.size(), 0);
        bool together = false;
        ParallelRun run;
        run.jobs = jobs;
        run.turns = turns;
        const auto outcomes = DeleteEach(
            turns.size(),
            [&](Engine&, std::size_t index, std::size_t) {
                const std::size_t turn = turns[index];
                {
                    const std::lock_guard lock(mutex);
                    if (turn != kNoTurns) {
                        together = together || underWay[turn] != 0;
                        ++underWay[turn];
                        order.push_back(index);
                    }
                }
                // Long enough for another job to come to the same turn meanwhile.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                {
                    const std::lock_guard lock(mutex);
                    if (turn != kNoTurns)
                        --underWay[turn];
                }
                FileOutcome outcome;
                outcome.listed = std::to_string(index);
                return outcome;
            },
            run);
        ASSERT_EQ(outcomes.size(), turns.size());
        for (std::size_t i = 0; i < outcomes.size(); ++i)
            EXPECT_EQ(outcomes[i].listed, std::to_string(i));
        EXPECT_FALSE(together) << "two files of one turn were under way at once";
        // Within a turn the files went in list order.
        for (const std::size_t turn : {std::size_t{0}, std::size_t{3}}) {
            std::vector<std::size_t> seen;
            for (const std::size_t index : order) {
                if (turns[index] == turn)
                    seen.push_back(index);
            }
            EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "turn " << turn;
        }
    }
}

TEST(ParallelRun, AStopAmongTheNamesOfOneFileCountsEachNameAsWhatItCameTo) {
    // x and y name one file; the stop comes while "big" runs, before y. x went as a
    // name beside another (the content was left to y), and y was not started: the
    // names no longer count as one file.
    const TempFolder tree;
    const fs::path x = tree.file("x", "shared content");
    const fs::path y = tree.path() / "y";
    fs::create_hard_link(x, y);
    const fs::path big = tree.file("big", std::string(std::size_t{1} << 20, 'b'));
    std::vector<FileInFolder> list;
    for (const auto& path : {x, big, y})
        list.push_back(FileInFolder{nullptr, {}, path});
    const std::vector<std::size_t> groups = WholeLinkGroups(list);
    ASSERT_EQ(groups, (std::vector<std::size_t>{0, kNoGroup, 0}));
    for (const std::size_t jobs : {1, 2}) {
        SCOPED_TRACE(jobs);
        if (jobs == 2) {  // the same names again
            fs::remove(y);
            tree.file("x", "shared content");
            fs::create_hard_link(x, y);
            tree.file("big", std::string(std::size_t{1} << 20, 'b'));
        }
        // Asked before each file starts: x and big start, y does not.
        int asked = 0;
        ParallelRun run;
        run.jobs = jobs;
        run.turns = groups;
        run.stopRequested = [&] { return ++asked > 2; };
        RunSummary summary;
        GroupedOutcomes outcomes(groups, [&](const FileOutcome& outcome) { summary.Add(outcome); });
        ASSERT_EQ(outcomes.Files(), 2u);
        const auto done = DeleteEach(
            list.size(),
            [&](Engine& engine, std::size_t index, std::size_t) {
                return DeleteListedFile(engine, list[index].path);
            },
            run);
        ASSERT_EQ(done.size(), 2u);
        for (std::size_t i = 0; i < done.size(); ++i)
            outcomes.Add(i, done[i]);
        outcomes.Finish();
        EXPECT_EQ(outcomes.Files(), 3u);
        EXPECT_EQ(summary.files, 2u) << "y was not started";
        EXPECT_EQ(summary.destroyed, 1u);
        EXPECT_EQ(summary.unwritten, std::vector<fs::path>{x});
        EXPECT_TRUE(summary.notDeleted.empty());
        EXPECT_EQ(test::ReadAll(y), "shared content");
    }
}

TEST(ParallelRun, ProgressComesOnTheCallersThreadAndEndsAtTheWhole) {
    const TempFolder tree;
    std::vector<fs::path> list;
    for (int i = 0; i < 6; ++i)
        list.push_back(
            tree.file("big" + std::to_string(i), std::string(std::size_t{2} << 20, 'z')));
    for (int i = 0; i < 20; ++i)
        list.push_back(tree.file("small" + std::to_string(i), "s"));
    for (const std::size_t jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        std::vector<fs::path> files;
        for (const auto& path : list) {
            const auto copy =
                path.parent_path() / (path.filename().string() + "-" + std::to_string(jobs));
            fs::copy_file(path, copy);
            files.push_back(copy);
        }
        const auto caller = std::this_thread::get_id();
        std::vector<double> shares;
        bool otherThread = false;
        ParallelRun run;
        run.jobs = jobs;
        run.progress = [&](double share) {
            otherThread = otherThread || std::this_thread::get_id() != caller;
            shares.push_back(share);
        };
        EXPECT_EQ(DeleteFiles(files, run).size(), files.size());
        EXPECT_FALSE(otherThread);
        ASSERT_FALSE(shares.empty());
        EXPECT_DOUBLE_EQ(shares.back(), 1.0);
        for (const double share : shares) {
            EXPECT_GE(share, 0.0);
            EXPECT_LE(share, 1.0);
        }
    }
}

TEST(ParallelRun, DefaultJobsAreManyForSmallFilesAndTheCoresForLargerOnes) {
    const std::size_t cores = DefaultJobs();
    const std::size_t many = std::max(cores, kSmallFileJobs);
    struct Case {
        std::vector<std::uint64_t> sizes;
        std::size_t jobs;
    };
    const std::uint64_t big = kSmallFileBytes + 1;
    const Case cases[] = {
        {std::vector<std::uint64_t>(2000, 4096), many},
        {{0, 1, kSmallFileBytes, big}, many},  // three in four small, the empty one included
        {{4096, 4096, big, big}, cores},
        {std::vector<std::uint64_t>(8, std::uint64_t{64} << 20), cores},
        {{}, many},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JobsForSizes(c.sizes), c.jobs) << c.sizes.size() << " files";
}

}  // namespace
}  // namespace crds

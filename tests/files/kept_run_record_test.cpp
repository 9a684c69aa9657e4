// The run's record on every system, Windows included: held while its run lives (the
// finder passes over it), left as it was by a run that never ended, and found there with
// the file under the name the run gave it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "files/deletion/run_record.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

void UseStateFolder(const fs::path& folder) {
#ifdef _WIN32
    _putenv_s("LOCALAPPDATA", folder.string().c_str());
#else
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
#endif
}

std::size_t RecordsIn(const fs::path& folder) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        (void)entry;
        ++count;
    }
    return count;
}

TEST(KeptRunRecord, HeldWhileTheRunLivesAndFoundOnceItIsGone) {
    const TempFolder temp;
    UseStateFolder(temp / "state");
    const fs::path file = temp.file(fs::path("d") / "f.txt", "content");
    const std::vector<FileInFolder> files = {FileInFolder{nullptr, file.filename(), file}};
    fs::path left;
    {
        KeptRunRecord record(files, std::chrono::system_clock::now());
        ASSERT_EQ(record.failure(), "");
        EXPECT_TRUE(FindLeftRuns().empty());  // its run still lives
        const RecordedFile recorded = LookUpFile(file);
        left = temp / "d" / recorded.scrambled;
        fs::rename(file, left);
    }  // ended without End, as a killed run
    std::vector<LeftRun> runs = FindLeftRuns();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].files.size(), 1u);
    EXPECT_EQ(runs[0].files[0].state, LeftState::Interrupted);
    EXPECT_TRUE(fs::equivalent(runs[0].files[0].now, left));
    EXPECT_EQ(runs[0].Remove(), "");
    EXPECT_EQ(RecordsIn(temp / "state" / "crds"), 0u);
}

TEST(KeptRunRecord, ARunThatEndsWithEveryFileGoneLeavesNothing) {
    const TempFolder temp;
    UseStateFolder(temp / "state");
    const fs::path file = temp.file(fs::path("d") / "f.txt", "content");
    KeptRunRecord record({FileInFolder{nullptr, file.filename(), file}},
                         std::chrono::system_clock::now());
    ASSERT_EQ(record.failure(), "");
    EXPECT_EQ(RecordsIn(temp / "state" / "crds"), 1u);
    fs::remove(file);
    FileOutcome outcome;
    outcome.renamed = true;
    outcome.deleted = true;
    record.Add(0, outcome);
    EXPECT_EQ(record.End(), "");
    EXPECT_EQ(RecordsIn(temp / "state" / "crds"), 0u);
}

}  // namespace
}  // namespace crds

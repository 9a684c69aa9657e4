// The free-space wipe over a small simulated disk: the fill files are real files in a
// temporary folder, but the disk refuses them as a full file system would, after a
// capacity of a few megabytes, so the machine's own free space is never touched. What
// must hold however the fill ends (the file system refusing, a quota, a failing write
// or flush, a stop request): every fill file flushed before it is removed, nothing of
// the fill left, and the summary owning up to what was not overwritten. Working folders
// of earlier runs that were killed are removed first, and only they.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/small_disk.h"
#include "common/temp_folder.h"
#include "files/platform/fill_target.h"
#include "files/platform/folder_lock.h"
#include "files/wipe/free_space_wipe.h"
#include "files/wipe/leftover_fill_folders.h"
#include "files/wipe/wipe_summary.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using platform::WriteResult;
using platform::WriteStop;
using test::TempFolder;

using test::kBlock;
using test::kMiB;
using test::SmallDisk;

FreeSpaceWipeOptions SmallChunks(SmallDisk& disk) {
    FreeSpaceWipeOptions options;
    options.largestChunk = 256 * 1024;
    options.largestFile = kMiB;
    options.target = &disk;
    return options;
}

std::vector<fs::path> Entries(const fs::path& folder) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

TEST(FreeSpaceWipe, FillsToTheLastBlockThenRemovesEveryFlushedFillFile) {
    const TempFolder place;
    place.file("keep.txt", "mine");
    SmallDisk disk;
    std::vector<std::uint64_t> reported;
    FreeSpaceWipeHooks hooks;
    hooks.progress = [&](const WipeProgress& progress) {
        reported.push_back(progress.written);
        EXPECT_EQ(progress.expected, disk.capacity);
    };
    const FreeSpaceWipeResult result = WipeFreeSpace(place.path(), hooks, SmallChunks(disk));

    EXPECT_EQ(result.status, WipeStatus::Filled) << WipeSummaryText(result);
    EXPECT_EQ(result.bytesWritten, disk.capacity);
    EXPECT_EQ(disk.used, disk.capacity);
    EXPECT_TRUE(result.unreached.empty()) << Joined(result.unreached);
    EXPECT_TRUE(result.errors.empty()) << Joined(result.errors);
    // Large chunks while there is room, halved down to the block size at the end, and no
    // file grown past the largest file size.
    EXPECT_EQ(disk.writeSizes.front(), 256u * 1024);
    EXPECT_EQ(disk.writeSizes.back(), kBlock);
    EXPECT_GE(disk.created.size(), 4u);
    // Every fill file was flushed; none is left, nor the working folder.
    EXPECT_EQ(std::set<fs::path>(disk.created.begin(), disk.created.end()), disk.flushed);
    for (const auto& file : disk.created) {
        EXPECT_EQ(file.parent_path(), result.workFolder);
        EXPECT_TRUE(IsFillFileName(file.filename())) << file;
    }
    EXPECT_EQ(Entries(place.path()), std::vector<fs::path>{"keep.txt"});
    EXPECT_EQ(test::ReadAll(place.path() / "keep.txt"), "mine");
    // Fresh random bytes in every chunk: nothing a compressing or deduplicating file
    // system could store in less room.
    EXPECT_FALSE(disk.allZero);
    EXPECT_EQ(disk.chunkStarts.size(), disk.writeSizes.size());
    ASSERT_FALSE(reported.empty());
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.back(), result.bytesWritten);
}

TEST(FreeSpaceWipe, TheWorkingFolderIsRecognisableAndHeldWhileTheFillRuns) {
    const TempFolder place;
    SmallDisk disk;
    std::optional<fs::path> seen;
    bool held = false;
    FreeSpaceWipeHooks hooks;
    hooks.progress = [&](const WipeProgress&) {
        if (seen)
            return;
        const auto names = Entries(place.path());
        ASSERT_EQ(names.size(), 1u);
        seen = names.front();
        std::optional<platform::FolderLock> lock;
        std::string error;
        held = platform::FolderLock::TryLock(place.path() / *seen, lock, error) ==
               platform::FolderLock::Result::Busy;
    };
    WipeFreeSpace(place.path(), hooks, SmallChunks(disk));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->string(), std::string(kWipeFolderPrefix) + std::to_string(::getpid()));
    EXPECT_TRUE(IsWipeFolderName(*seen));
    EXPECT_TRUE(held) << "another run could take the folder of a running wipe for a leftover";
}

TEST(FreeSpaceWipe, EveryWayTheFillEndsRemovesTheFillAndSaysWhatWasNotReached) {
    struct Case {
        const char* label;
        void (*setUp)(SmallDisk&);
        WipeStatus status;
        const char* unreached;  // a part of the lines about what was not reached; "" none
        bool everythingTaken;   // the fill took every byte the disk had
    };
    const Case cases[] = {
        {"the quota ends the fill", [](SmallDisk& d) { d.whenFull = WriteStop::Quota; },
         WipeStatus::Incomplete, "disk quota", true},
        {"blocks kept for root", [](SmallDisk& d) { d.reserved = 5 * kMiB; },
         WipeStatus::Incomplete, "5.0 MiB kept free for the administrator", true},
        {"a file size limit: next file", [](SmallDisk& d) { d.fileLimit = 300 * 1024; },
         WipeStatus::Filled, "", true},
        {"an I/O error half way", [](SmallDisk& d) { d.failAt = kMiB + 100; },
         WipeStatus::Incomplete, "ended early (refused", false},
        {"the flush fails", [](SmallDisk& d) { d.flushFails = true; }, WipeStatus::Incomplete,
         "could not be flushed: Input/output error", false},
        {"room found after the flush",
         [](SmallDisk& d) {
             d.roomFound = {2 * kMiB, 0};
         },
         WipeStatus::Filled, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder place;
        SmallDisk disk;
        c.setUp(disk);
        const FreeSpaceWipeResult result = WipeFreeSpace(place.path(), {}, SmallChunks(disk));
        EXPECT_EQ(result.status, c.status) << WipeSummaryText(result);
        EXPECT_TRUE(Entries(place.path()).empty());
        EXPECT_FALSE(result.cleanUpFailed);
        EXPECT_EQ(disk.used == disk.capacity, c.everythingTaken);
        const std::string unreached = Joined(result.unreached);
        if (*c.unreached == '\0')
            EXPECT_TRUE(result.unreached.empty()) << unreached;
        else
            EXPECT_NE(unreached.find(c.unreached), std::string::npos) << unreached;
        // Bytes that never reached the disk are not counted as overwritten.
        if (disk.flushFails)
            EXPECT_LT(result.bytesWritten, disk.used);
        else
            EXPECT_EQ(result.bytesWritten, disk.used);
        // The summary says the same: never "Overwrote" for more than was flushed.
        EXPECT_NE(WipeSummaryText(result).find("The fill was removed."), std::string::npos);
    }
}

TEST(FreeSpaceWipe, AStopRequestEndsTheFillAndRemovesIt) {
    const TempFolder place;
    SmallDisk disk;
    disk.capacity = 64 * kMiB;
    int chunks = 0;
    FreeSpaceWipeHooks hooks;
    hooks.progress = [&](const WipeProgress&) { ++chunks; };
    hooks.stopRequested = [&] { return chunks == 3; };
    const FreeSpaceWipeResult result = WipeFreeSpace(place.path(), hooks, SmallChunks(disk));

    EXPECT_EQ(result.status, WipeStatus::Stopped);
    EXPECT_EQ(result.bytesWritten, 3u * 256 * 1024);
    EXPECT_EQ(disk.flushed.size(), disk.created.size());
    EXPECT_TRUE(Entries(place.path()).empty());
    const std::string summary = WipeSummaryText(result);
    EXPECT_EQ(summary.rfind("Stopped: overwrote 768.0 KiB of free space on smalldisk at ", 0), 0u)
        << summary;
    EXPECT_NE(summary.find("stopped before the end"), std::string::npos) << summary;
    EXPECT_NE(summary.find("The fill was removed."), std::string::npos) << summary;
}

TEST(FreeSpaceWipe, AFolderThatCannotBeUsedFailsBeforeWritingAnything) {
    const TempFolder place;
    const fs::path file = place.file("plain.txt", "x");
    for (const fs::path& folder : {place.path() / "missing", file}) {
        SCOPED_TRACE(folder.string());
        SmallDisk disk;
        const FreeSpaceWipeResult result = WipeFreeSpace(folder, {}, SmallChunks(disk));
        EXPECT_EQ(result.status, WipeStatus::Failed);
        EXPECT_EQ(result.bytesWritten, 0u);
        EXPECT_TRUE(disk.created.empty());
        ASSERT_FALSE(result.errors.empty());
        EXPECT_NE(Joined(result.errors).find(folder.string()), std::string::npos)
            << Joined(result.errors);
        EXPECT_EQ(WipeSummaryText(result).rfind("Nothing was overwritten", 0), 0u);
    }
    EXPECT_EQ(Entries(place.path()), std::vector<fs::path>{"plain.txt"});
}

// Working folders of earlier runs next to things that only look like them.
struct LeftoverScene {
    TempFolder place;
    fs::path killed, foreign, otherName, link;

    LeftoverScene() {
        killed = place.folder(std::string(kWipeFolderPrefix) + "4242");
        place.file(killed.filename() / "fill-000001", std::string(5000, 'r'));
        place.file(killed.filename() / "fill-000002", std::string(300, 'r'));
        foreign = place.folder(std::string(kWipeFolderPrefix) + "17-2");
        place.file(foreign.filename() / "fill-000001", "r");
        place.file(foreign.filename() / "notes.txt", "someone's");
        otherName = place.folder(std::string(kWipeFolderPrefix) + "backup");
        place.file(otherName.filename() / "fill-000001", "r");
        link = place.path() / (std::string(kWipeFolderPrefix) + "99");
        fs::create_directory_symlink(otherName, link);
    }
};

TEST(FreeSpaceWipe, RemovesWorkingFoldersOfEarlierRunsFirstAndOnlyThose) {
    LeftoverScene scene;
    SmallDisk disk;
    std::vector<fs::path> said;
    std::size_t createdWhenSaid = 99;
    FreeSpaceWipeHooks hooks;
    hooks.leftoverRemoved = [&](const fs::path& folder) {
        said.push_back(folder);
        createdWhenSaid = disk.created.size();
    };
    const FreeSpaceWipeResult result = WipeFreeSpace(scene.place.path(), hooks, SmallChunks(disk));

    EXPECT_EQ(said, std::vector<fs::path>{scene.killed});
    EXPECT_EQ(createdWhenSaid, 0u) << "said before the fill began";
    EXPECT_EQ(result.leftoversRemoved, std::vector<fs::path>{scene.killed});
    EXPECT_FALSE(fs::exists(scene.killed));
    EXPECT_EQ(Entries(scene.foreign), (std::vector<fs::path>{"fill-000001", "notes.txt"}));
    EXPECT_EQ(Entries(scene.otherName), std::vector<fs::path>{"fill-000001"});
    EXPECT_TRUE(fs::is_symlink(scene.link));
    // The folder left alone holds space the wipe did not reach, and the summary says so.
    EXPECT_EQ(result.status, WipeStatus::Incomplete);
    const std::string summary = WipeSummaryText(result);
    EXPECT_NE(summary.find(LeftoverRemovedText(scene.killed)), std::string::npos) << summary;
    EXPECT_NE(summary.find(scene.foreign.string() + " was not removed: it holds notes.txt"),
              std::string::npos)
        << summary;
    EXPECT_EQ(WipeSummaryText(result, LeftoverLines::Omit).find(LeftoverRemovedText(scene.killed)),
              std::string::npos);
}

TEST(FreeSpaceWipe, RefusesToRunBesideAWipeStillRunning) {
    const TempFolder place;
    const fs::path running = place.folder(std::string(kWipeFolderPrefix) + "1");
    place.file(running.filename() / "fill-000001", "r");
    std::optional<platform::FolderLock> lock;
    std::string error;
    ASSERT_EQ(platform::FolderLock::TryLock(running, lock, error),
              platform::FolderLock::Result::Locked);
    SmallDisk disk;
    const FreeSpaceWipeResult result = WipeFreeSpace(place.path(), {}, SmallChunks(disk));
    EXPECT_EQ(result.status, WipeStatus::Failed);
    EXPECT_TRUE(disk.created.empty());
    EXPECT_EQ(Entries(running), std::vector<fs::path>{"fill-000001"});
    EXPECT_NE(Joined(result.errors).find("another free-space wipe is running here"),
              std::string::npos);
}

TEST(FreeSpaceWipe, ARunKilledHalfWayIsCleanedUpByTheNext) {
    const TempFolder place;
    // The first run dies in the middle of its fill, as under SIGKILL: nothing of its
    // own clean-up runs.
    test::RunInChildProcess({}, [&] {
        SmallDisk disk;
        disk.capacity = 64 * kMiB;
        FreeSpaceWipeHooks hooks;
        int chunks = 0;
        hooks.progress = [&](const WipeProgress&) {
            if (++chunks == 6)
                ::_exit(9);
        };
        WipeFreeSpace(place.path(), hooks, SmallChunks(disk));
        return std::string();
    });
    const auto left = Entries(place.path());
    ASSERT_EQ(left.size(), 1u);
    ASSERT_TRUE(IsWipeFolderName(left.front()));
    EXPECT_EQ(Entries(place.path() / left.front()).size(), 2u);

    SmallDisk disk;
    const FreeSpaceWipeResult result = WipeFreeSpace(place.path(), {}, SmallChunks(disk));
    EXPECT_EQ(result.status, WipeStatus::Filled) << WipeSummaryText(result);
    EXPECT_EQ(result.leftoversRemoved, std::vector<fs::path>{place.path() / left.front()});
    EXPECT_TRUE(Entries(place.path()).empty());
}

TEST(WipeFolderNames, OnlyOurOwnShapesAreRecognised) {
    const std::map<std::string, bool> folders = {
        {".crds-wipe-free-123", true},   {".crds-wipe-free-123-4", true},
        {".crds-wipe-free-", false},     {".crds-wipe-free-12a", false},
        {".crds-wipe-free-1-", false},   {"crds-wipe-free-1", false},
        {".crds-wipe-free-1-2-3", false}};
    for (const auto& [name, ours] : folders)
        EXPECT_EQ(IsWipeFolderName(name), ours) << name;
    const std::map<std::string, bool> files = {{"fill-000001", true},  {"fill-123456", true},
                                               {"fill-00001", false},  {"fill-0000001", false},
                                               {"fill-00000a", false}, {"fill.000001", false}};
    for (const auto& [name, ours] : files)
        EXPECT_EQ(IsFillFileName(name), ours) << name;
}

}  // namespace
}  // namespace crds

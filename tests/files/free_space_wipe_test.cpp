// The free-space wipe over a small simulated disk: the fill files are real files in a
// temporary folder, but the disk refuses them as a full file system would, after a
// capacity of a few megabytes, so the machine's own free space is never touched. What
// must hold however the fill ends (the file system refusing, a quota, a failing write
// or flush, a stop request): every fill file flushed before it is removed, nothing of
// the fill left, and the summary owning up to what was not overwritten. Working folders
// of earlier runs that were killed are removed first, and only they.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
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
#include "files/wipe/free_space_wipe.h"
#include "files/wipe/leftover_fill_folders.h"
#include "files/wipe/wipe_summary.h"
#include "platform/fill_target.h"
#include "platform/folder_handle.h"
#include "platform/folder_lock.h"
#include "platform/private_folder.h"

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
    EXPECT_EQ(result.filesMade, disk.created.size());
    EXPECT_EQ(result.filesRemoved, disk.created.size());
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

TEST(FreeSpaceWipe, TheWorkingFolderHasANewNameEachRunIsPrivateMarkedAndHeld) {
    std::set<fs::path> names;
    for (int run = 0; run < 2; ++run) {
        const TempFolder place;
        SmallDisk disk;
        std::optional<fs::path> seen;
        std::string notPrivate = "not looked at", marker;
        bool held = false;
        FreeSpaceWipeHooks hooks;
        hooks.progress = [&](const WipeProgress&) {
            if (seen)
                return;
            const auto entries = Entries(place.path());
            ASSERT_EQ(entries.size(), 1u);
            seen = entries.front();
            const auto placeHandle = FolderHandle::Open(place.path());
            const auto folder = placeHandle->OpenChild(*seen, place.path() / *seen);
            notPrivate = platform::NotPrivate(*folder, *placeHandle);
            marker = test::ReadAll(place.path() / *seen / kWipeMarkerName);
            std::optional<platform::FolderLock> lock;
            std::string error;
            held = platform::FolderLock::TryLock(*folder, kWipeMarkerName, lock, error) ==
                   platform::FolderLock::Result::Busy;
        };
        WipeFreeSpace(place.path(), hooks, SmallChunks(disk));
        ASSERT_TRUE(seen);
        EXPECT_TRUE(IsWipeFolderName(*seen)) << *seen;
        names.insert(*seen);
        EXPECT_EQ(notPrivate, "");
        EXPECT_EQ(marker, kWipeMarkerText);
        EXPECT_TRUE(held) << "another run could take the folder of a running wipe for a leftover";
    }
    EXPECT_EQ(names.size(), 2u) << "a name that can be known beforehand can be taken beforehand";
}

TEST(FreeSpaceWipe, TheWorkingFolderMovedAsideAndALinkInItsPlaceLeadTheFillNowhereElse) {
    const TempFolder place;
    const TempFolder elsewhere;
    SmallDisk disk;
    fs::path made, aside;
    FreeSpaceWipeHooks hooks;
    hooks.progress = [&](const WipeProgress&) {
        if (!made.empty())
            return;
        made = place.path() / Entries(place.path()).front();
        aside = made.string() + ".aside";
        fs::rename(made, aside);
        fs::create_directory_symlink(elsewhere.path(), made);
    };
    const FreeSpaceWipeResult result = WipeFreeSpace(place.path(), hooks, SmallChunks(disk));

    ASSERT_FALSE(made.empty());
    EXPECT_EQ(result.status, WipeStatus::Filled) << WipeSummaryText(result);
    EXPECT_EQ(disk.used, disk.capacity);
    EXPECT_TRUE(Entries(elsewhere.path()).empty()) << "the fill went through the link";
    // The real folder is gone, from where it was moved to; the link is the user's.
    EXPECT_EQ(Entries(place.path()), std::vector<fs::path>{made.filename()});
    EXPECT_TRUE(fs::is_symlink(made));
    EXPECT_EQ(result.workFolder, aside);
    EXPECT_NE(WipeSummaryText(result).find("The fill was removed."), std::string::npos);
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

// The folder's new entries, and then their removal, must reach the disk: a wipe whose
// folder flush fails says so and does not count as complete.
TEST(FreeSpaceWipe, AFolderFlushTheDiskDoesNotTakeFailsTheWipeAndTheSummarySaysSo) {
    struct Case {
        const char* label;
        int failingFlush;
        bool filled;  // the fill was written before the flush failed
        const char* said;
    };
    const Case cases[] = {
        {"the new working folder", 1, false, "Input/output error"},
        {"the removal of the fill", 2, true,
         "the removal of the fill may not have reached the disk: Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder place;
        SmallDisk disk;
        disk.folderFlushFails = c.failingFlush;
        const FreeSpaceWipeResult result = WipeFreeSpace(place.path(), {}, SmallChunks(disk));
        EXPECT_EQ(result.status, WipeStatus::Failed) << WipeSummaryText(result);
        EXPECT_FALSE(result.Complete());
        EXPECT_EQ(result.bytesWritten, c.filled ? disk.capacity : 0u);
        EXPECT_EQ(disk.created.empty(), !c.filled);
        EXPECT_TRUE(Entries(place.path()).empty());  // nothing of the wipe is left
        EXPECT_NE(WipeSummaryText(result).find(c.said), std::string::npos)
            << WipeSummaryText(result);
    }
}

// The working folder that a run which died in the middle of its fill (as under SIGKILL:
// nothing of its own clean-up runs) left in `place`; its name.
fs::path KilledRun(const fs::path& place) {
    test::RunInChildProcess({}, [&] {
        SmallDisk disk;
        disk.capacity = 64 * kMiB;
        FreeSpaceWipeHooks hooks;
        int chunks = 0;
        hooks.progress = [&](const WipeProgress&) {
            if (++chunks == 6)
                ::_exit(9);
        };
        WipeFreeSpace(place, hooks, SmallChunks(disk));
        return std::string();
    });
    const auto left = Entries(place);
    return left.size() == 1 ? left.front() : fs::path();
}

fs::path LookalikeName(char digit) {
    return std::string(kWipeFolderPrefix) + std::string(32, digit);
}

// Working folders of earlier runs next to things that only look like them.
struct LeftoverScene {
    TempFolder place, elsewhere;
    fs::path killed, foreign, open, unmarked, wrongMarker, oldName, link, linked;

    LeftoverScene() {
        killed = place.path() / KilledRun(place.path());
        // A leftover of ours that someone put a file of theirs in.
        const TempFolder aside;
        foreign = place.path() / KilledRun(aside.path());
        fs::rename(aside.path() / foreign.filename(), foreign);
        place.file(foreign.filename() / "notes.txt", "someone's");
        // Named like ours, with fill and marker, but open to others; private but without a
        // marker; with a marker of other words; named as working folders once were.
        struct Lookalike {
            fs::path* folder;
            fs::path name;
            std::optional<std::string> marker;
            bool closed;
        };
        const std::string ours(kWipeMarkerText);
        const Lookalike lookalikes[] = {
            {&open, LookalikeName('1'), ours, false},
            {&unmarked, LookalikeName('2'), std::nullopt, true},
            {&wrongMarker, LookalikeName('3'), "something else\n", true},
            {&oldName, std::string(kWipeFolderPrefix) + "4242", ours, true},
        };
        for (const auto& lookalike : lookalikes) {
            *lookalike.folder = place.folder(lookalike.name);
            place.file(lookalike.name / "fill-000001", "data");
            if (lookalike.marker)
                place.file(lookalike.name / kWipeMarkerName, *lookalike.marker);
            if (lookalike.closed)
                fs::permissions(*lookalike.folder, fs::perms::owner_all, fs::perm_options::replace);
        }
        // A link named as a working folder, to a real leftover elsewhere.
        linked = elsewhere.path() / KilledRun(elsewhere.path());
        link = place.path() / LookalikeName('9');
        fs::create_directory_symlink(linked, link);
    }
};

std::vector<fs::path> EntriesAt(const std::vector<fs::path>& folders) {
    std::vector<fs::path> all;
    for (const auto& folder : folders) {
        for (const auto& name : Entries(folder))
            all.push_back(folder / name);
    }
    return all;
}

TEST(FreeSpaceWipe, RemovesWorkingFoldersOfEarlierRunsFirstAndOnlyThose) {
    LeftoverScene scene;
    ASSERT_TRUE(IsWipeFolderName(scene.killed.filename()));
    ASSERT_TRUE(IsWipeFolderName(scene.linked.filename()));
    const std::vector<fs::path> others = {scene.open, scene.unmarked, scene.wrongMarker,
                                          scene.oldName, scene.linked};
    const std::vector<fs::path> before = EntriesAt(others);
    // Somebody holds the lock of the folder open to others: it is not ours, and holds
    // nothing up.
    const int held = ::open((scene.open / kWipeMarkerName).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    SmallDisk disk;
    std::vector<fs::path> said;
    std::size_t createdWhenSaid = 99;
    FreeSpaceWipeHooks hooks;
    hooks.leftoverRemoved = [&](const fs::path& folder) {
        said.push_back(folder);
        createdWhenSaid = disk.created.size();
    };
    const FreeSpaceWipeResult result = WipeFreeSpace(scene.place.path(), hooks, SmallChunks(disk));
    ::close(held);

    EXPECT_EQ(said, std::vector<fs::path>{scene.killed});
    EXPECT_EQ(createdWhenSaid, 0u) << "said before the fill began";
    EXPECT_EQ(result.leftoversRemoved, std::vector<fs::path>{scene.killed});
    EXPECT_FALSE(fs::exists(scene.killed));
    EXPECT_EQ(EntriesAt(others), before);
    EXPECT_EQ(test::ReadAll(scene.open / "fill-000001"), "data");
    EXPECT_TRUE(fs::is_symlink(scene.link));
    EXPECT_EQ(Entries(scene.foreign).size(), 4u);  // two fill files, the marker, the notes
    // The folder of ours left alone holds space the wipe did not reach, and the summary
    // says so; the folders that are not ours go unmentioned.
    EXPECT_EQ(result.status, WipeStatus::Incomplete);
    EXPECT_EQ(result.unreached.size(), 1u) << Joined(result.unreached);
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
    // The working folder as a running wipe holds it: private, marked, its marker locked.
    const auto placeHandle = FolderHandle::Open(place.path());
    const fs::path name = LookalikeName('a');
    ASSERT_TRUE(platform::MakePrivateFolder(*placeHandle, name));
    const auto running = placeHandle->OpenChild(name, place.path() / name);
    std::optional<platform::FolderLock> lock;
    std::string error;
    ASSERT_EQ(platform::FolderLock::Create(*running, kWipeMarkerName, kWipeMarkerText, lock, error),
              platform::FolderLock::Result::Locked)
        << error;
    place.file(name / "fill-000001", "r");
    SmallDisk disk;
    const FreeSpaceWipeResult result = WipeFreeSpace(place.path(), {}, SmallChunks(disk));
    EXPECT_EQ(result.status, WipeStatus::Failed);
    EXPECT_TRUE(disk.created.empty());
    EXPECT_EQ(Entries(place.path() / name),
              (std::vector<fs::path>{kWipeMarkerName, "fill-000001"}));
    EXPECT_NE(Joined(result.errors).find("another free-space wipe is running here"),
              std::string::npos);
}

TEST(FreeSpaceWipe, ARunKilledHalfWayIsCleanedUpByTheNext) {
    const TempFolder place;
    const fs::path left = KilledRun(place.path());
    ASSERT_TRUE(IsWipeFolderName(left)) << left;
    EXPECT_EQ(Entries(place.path() / left),
              (std::vector<fs::path>{kWipeMarkerName, "fill-000001", "fill-000002"}));

    SmallDisk disk;
    const FreeSpaceWipeResult result = WipeFreeSpace(place.path(), {}, SmallChunks(disk));
    EXPECT_EQ(result.status, WipeStatus::Filled) << WipeSummaryText(result);
    EXPECT_EQ(result.leftoversRemoved, std::vector<fs::path>{place.path() / left});
    EXPECT_TRUE(Entries(place.path()).empty());
}

TEST(WipeFolderNames, OnlyOurOwnShapesAreRecognised) {
    const std::string hex = "0123456789abcdef0123456789abcdef";
    const std::map<std::string, bool> folders = {{".crds-wipe-free-" + hex, true},
                                                 {".crds-wipe-free-" + hex.substr(1), false},
                                                 {".crds-wipe-free-" + hex + "0", false},
                                                 {".crds-wipe-free-" + hex.substr(1) + "A", false},
                                                 {".crds-wipe-free-" + hex.substr(1) + "g", false},
                                                 {"crds-wipe-free-" + hex, false},
                                                 {".crds-wipe-free-123", false},
                                                 {".crds-wipe-free-123-4", false},
                                                 {".crds-wipe-free-", false}};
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

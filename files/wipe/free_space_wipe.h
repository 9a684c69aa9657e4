#pragma once
// Wiping the free space of a file system: what deleted files left in the free blocks
// (files removed by other means, old copies a copy-on-write file system kept) is
// overwritten by filling every free block with random data, through files in one
// working folder, and then the fill is removed again.
//
// The fill writes large chunks first and halves the chunk down to the block size each
// time the file system refuses one, so that the last free blocks are taken too. Every
// fill file is flushed before it is removed: a file removed before its bytes reached the
// disk may have overwritten nothing. The disk is full only from the last chunk to the
// clean-up, which follows at once, on a stop request or an error as well.
//
// The working folder is named kWipeFolderPrefix followed by 32 random hexadecimal
// digits, so nobody can take its name beforehand. It is made open to the running user
// alone and from then on used only through the handle held on it, never by its path
// again: the folder it is made in may be a user's, who can move it aside or put a link
// under its name, and the fill still goes into it alone, on the file system of the folder
// given. It is checked to be a real folder of the running user, closed to others, on
// that file system. Its marker file (kWipeMarkerName) is held locked while the wipe runs.
// A run that was killed leaves the folder behind with its fill; the next wipe by the same
// user in the same folder removes it before it starts (and says so). A folder counts as
// such a leftover only when it passes the same checks (reached without following a link)
// and carries the marker with its text: anything else named like it is left alone, and a
// lock on it does not hold the wipe up.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace crds {

namespace platform {
class FillTarget;
}

// The start of the working folder's name, the same in every run.
inline constexpr std::string_view kWipeFolderPrefix = ".crds-wipe-free-";
// The marker file in every working folder, and what it holds.
inline constexpr std::string_view kWipeMarkerName = "crds-wipe-free";
inline constexpr std::string_view kWipeMarkerText = "crds free-space wipe: working folder\n";
// The start of every fill file's name, followed by a six-digit number.
inline constexpr std::string_view kFillFilePrefix = "fill-";

struct WipeProgress {
    std::uint64_t written = 0;   // bytes of fill written so far
    std::uint64_t expected = 0;  // the free space counted at the start
    std::chrono::steady_clock::duration elapsed{};
};

struct FreeSpaceWipeHooks {
    // After every chunk written.
    std::function<void(const WipeProgress&)> progress;
    // Asked before every chunk; true ends the fill and cleans up.
    std::function<bool()> stopRequested;
    // Each working folder of an earlier run, as soon as it has been removed.
    std::function<void(const std::filesystem::path&)> leftoverRemoved;
};

struct FreeSpaceWipeOptions {
    std::size_t largestChunk = std::size_t{8} << 20;     // the first chunks written
    std::uint64_t largestFile = std::uint64_t{1} << 30;  // below every file system's limit
    platform::FillTarget* target = nullptr;              // the system's when null
};

enum class WipeStatus {
    Filled,      // every free block this process can reach was overwritten, fill removed
    Incomplete,  // the fill went as far as it could, but some free space was not reached
    Stopped,     // stopped on request; the fill was removed
    Failed,      // could not start, could not remove the fill, or the disk did not take
                 // the folder's changes (see errors)
};

struct FreeSpaceWipeResult {
    WipeStatus status = WipeStatus::Failed;
    std::filesystem::path folder;      // where the wipe ran
    std::filesystem::path mountPoint;  // of the file system filled, when known
    std::filesystem::path workFolder;  // its working folder where it was at the end (gone
                                       // unless cleanUpFailed)
    std::string fileSystem;            // the type of the file system filled, when known
    std::uint64_t expectedBytes = 0;   // free space counted at the start
    std::uint64_t bytesWritten = 0;    // and overwritten, all of it flushed to the disk
    std::size_t filesMade = 0;         // fill files made
    std::size_t filesRemoved = 0;      // fill files removed again
    std::chrono::steady_clock::duration elapsed{};
    std::vector<std::string> unreached;  // free space not overwritten, and why; a line each
    std::vector<std::filesystem::path> leftoversRemoved;  // working folders of earlier runs
    std::vector<std::string> errors;                      // what failed; a line each
    bool cleanUpFailed = false;  // fill files are still on the disk (named in errors)

    bool Complete() const { return status == WipeStatus::Filled; }
};

// Fills the free space of the file system holding `folder` (an existing folder the
// process can write to) and removes the fill. Never raises.
FreeSpaceWipeResult WipeFreeSpace(const std::filesystem::path& folder,
                                  const FreeSpaceWipeHooks& hooks = {},
                                  const FreeSpaceWipeOptions& options = {});

}  // namespace crds

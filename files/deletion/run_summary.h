#pragma once
// The whole run in a few numbers, and the words a front end ends the run with: a file
// deleted without its content being overwritten, or not deleted at all, is no success
// and is named as such.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files/deletion/file_deletion.h"
#include "platform/file_system_place.h"

namespace crds {

// A file that was overwritten while its file system kept the old content elsewhere.
struct KeptFile {
    std::filesystem::path path;
    std::string why;  // the file system and the reason, e.g. "btrfs: copy-on-write"
    PlacementVerdict verdict;
};

// A path listed more than once is counted once (see path_identity.h), with what its
// passes achieved together: when one pass destroyed the file, a later pass can only
// fail to find it, and that failure is no news about the file.
struct RunSummary {
    std::size_t files = 0;                          // outcomes added, repeated paths included
    std::size_t destroyed = 0;                      // overwritten (or empty) and deleted
    std::vector<std::filesystem::path> unwritten;   // deleted, content not overwritten
    std::vector<KeptFile> keptElsewhere;            // deleted, old content still on the drive
    std::vector<std::filesystem::path> notDeleted;  // still there, under either name
    std::size_t notVerified = 0;  // destroyed, but where the bytes went could not be learnt
    std::vector<std::string> unverifiedFileSystems;  // their file systems, each named once
    bool onFlash = false;                            // some file lay on flash storage

    void Add(const FileOutcome& outcome);
    bool AllDestroyed() const {
        return unwritten.empty() && keptElsewhere.empty() && notDeleted.empty();
    }
    // Files that are gone, overwritten or not.
    std::size_t deleted() const { return destroyed + unwritten.size() + keptElsewhere.size(); }

private:
    // Better outcomes compare greater.
    enum class Kept { NotDeleted, Unwritten, KeptElsewhere, Destroyed };
    void Forget(const std::filesystem::path& listed, Kept kept);

    struct Seen {
        std::filesystem::path listed;  // as the first pass listed it
        Kept kept;
    };
    std::map<std::filesystem::path, Seen> seen_;  // by identity
};

// Said once per run when a file lay on flash storage; it changes no count.
inline constexpr const char* kFlashNote =
    "Note: flash storage (a solid-state drive, a memory card or a USB stick) may keep old "
    "copies of blocks internally, out of reach of ordinary reads.";

// The sentences of the closing message, so that a front end can show it in another
// language. "%1" stands for the count, "%2" for the file systems' names; "One" is said of
// a single file, "Many" of any other count. The defaults are the English ones, which
// crds-cli prints.
struct ClosingTexts {
    std::string done = "Done.";
    std::string stoppedOne = "Stopped. %1 file was deleted.";
    std::string stoppedMany = "Stopped. %1 files were deleted.";
    std::string unwrittenOne = "%1 file was deleted without being overwritten:";
    std::string unwrittenMany = "%1 files were deleted without being overwritten:";
    std::string keptOne =
        "%1 file was overwritten, but the file system kept its old content elsewhere:";
    std::string keptMany =
        "%1 files were overwritten, but the file system kept their old content elsewhere:";
    std::string notDeletedOne = "%1 file could not be deleted:";
    std::string notDeletedMany = "%1 files could not be deleted:";
    std::string andMore = "and %1 more.";  // after the names shown
    std::string notVerifiedOne =
        "Not verified for %1 file: its file system does not tell where it writes.";
    std::string notVerifiedMany =
        "Not verified for %1 files: their file system does not tell where it writes.";
    std::string notVerifiedOneNamed =
        "Not verified for %1 file: its file system (%2) does not tell where it writes.";
    std::string notVerifiedManyNamed =
        "Not verified for %1 files: their file system (%2) does not tell where it writes.";
    std::string flashNote = kFlashNote;
};

// How many files could not be verified and on which file systems, in a sentence.
std::string NotVerifiedNote(std::size_t files, const std::vector<std::string>& fileSystems,
                            const ClosingTexts& texts = {});

// How many names a closing message lists before it only counts the rest.
inline constexpr std::size_t kNamesShown = 5;

// The folders below the folders a recursive walk was given that hold other file systems
// (mount points), in a sentence: walked into, as `rm -r` does, or left out
// (`--one-file-system`); each as its path and type, the first few by name. Empty when
// there are none.
std::string OtherFileSystemsNote(const std::vector<platform::FileSystemPlace>& places, bool entered,
                                 std::size_t namesShown = kNamesShown);

// "Done." alone when every file was destroyed; otherwise "Done." followed by how many
// files were deleted without being overwritten, were overwritten while the file system
// kept their old content elsewhere, and could not be deleted, each with the first few
// listed paths and a count of the rest. Then, where they apply, a line on the files
// that could not be verified and one note on flash storage. UTF-8, lines split by '\n'.
std::string DoneMessage(const RunSummary& summary, std::size_t namesShown = kNamesShown);
std::string DoneMessage(const RunSummary& summary, const ClosingTexts& texts,
                        std::size_t namesShown = kNamesShown);

// The same for a run stopped before its end: "Stopped. N files were deleted." and then
// the same groups as DoneMessage.
std::string StoppedMessage(const RunSummary& summary, std::size_t namesShown = kNamesShown);
std::string StoppedMessage(const RunSummary& summary, const ClosingTexts& texts,
                           std::size_t namesShown = kNamesShown);

}  // namespace crds

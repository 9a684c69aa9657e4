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

namespace crds {

// A path listed more than once is counted once (see path_identity.h), with what its
// passes achieved together: when one pass destroyed the file, a later pass can only
// fail to find it, and that failure is no news about the file.
struct RunSummary {
    std::size_t files = 0;                          // outcomes added, repeated paths included
    std::size_t destroyed = 0;                      // overwritten (or empty) and deleted
    std::vector<std::filesystem::path> unwritten;   // deleted, content not overwritten
    std::vector<std::filesystem::path> notDeleted;  // still there, under either name

    void Add(const FileOutcome& outcome);
    bool AllDestroyed() const { return unwritten.empty() && notDeleted.empty(); }
    // Files that are gone, overwritten or not.
    std::size_t deleted() const { return destroyed + unwritten.size(); }

private:
    // Better outcomes compare greater.
    enum class Kept { NotDeleted, Unwritten, Destroyed };
    void Forget(const std::filesystem::path& listed, Kept kept);

    struct Seen {
        std::filesystem::path listed;  // as the first pass listed it
        Kept kept;
    };
    std::map<std::filesystem::path, Seen> seen_;  // by identity
};

// How many names a closing message lists before it only counts the rest.
inline constexpr std::size_t kNamesShown = 5;

// "Done." alone when every file was destroyed; otherwise "Done." followed by how many
// files were deleted without being overwritten and how many could not be deleted, each
// with the first few listed paths and a count of the rest. UTF-8, lines split by '\n'.
std::string DoneMessage(const RunSummary& summary, std::size_t namesShown = kNamesShown);

// The same for a run stopped before its end: "Stopped. N files were deleted." and then
// the same groups as DoneMessage.
std::string StoppedMessage(const RunSummary& summary, std::size_t namesShown = kNamesShown);

}  // namespace crds

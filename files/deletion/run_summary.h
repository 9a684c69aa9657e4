#pragma once
// The whole run in a few numbers, and the words a front end ends the run with: a file
// deleted without its content being overwritten, or not deleted at all, is no success
// and is named as such.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "files/deletion/file_deletion.h"

namespace crds {

struct RunSummary {
    std::size_t files = 0;
    std::size_t destroyed = 0;                      // overwritten (or empty) and deleted
    std::vector<std::filesystem::path> unwritten;   // deleted, content not overwritten
    std::vector<std::filesystem::path> notDeleted;  // still there, under either name

    void Add(const FileOutcome& outcome);
    bool AllDestroyed() const { return unwritten.empty() && notDeleted.empty(); }
};

// How many names a closing message lists before it only counts the rest.
inline constexpr std::size_t kNamesShown = 5;

// "Done." alone when every file was destroyed; otherwise "Done." followed by how many
// files were deleted without being overwritten and how many could not be deleted, each
// with the first few listed paths and a count of the rest. UTF-8, lines split by '\n'.
std::string DoneMessage(const RunSummary& summary, std::size_t namesShown = kNamesShown);

}  // namespace crds

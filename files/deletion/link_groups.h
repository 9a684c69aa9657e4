#pragma once
// Names of one file listed together. A file with several hard links keeps its content
// while another name shows it, so each name alone is removed without a rewrite; but
// when every name of the file is listed, the run removes them one after the other and
// the last one, alone at last, is overwritten. Such names count as one file: destroyed
// when every name went and the content was overwritten.

#include <cstddef>
#include <functional>
#include <map>
#include <vector>

#include "files/deletion/file_deletion.h"
#include "platform/file_in_folder.h"

namespace crds {

// For each listed file, the index of the first listed name of the same file when every
// name of that file is listed (itself for the first); npos for a file whose names are
// not all listed, or that cannot be looked at. Taken before the run starts.
inline constexpr std::size_t kNoGroup = static_cast<std::size_t>(-1);
std::vector<std::size_t> WholeLinkGroups(const std::vector<FileInFolder>& files);

// One outcome for the names of one file, in the order they were run: listed as the
// first name; deleted when every name went; overwritten as the last name was, when
// every earlier one went as one of several links.
FileOutcome MergeNames(const std::vector<FileOutcome>& names);

// Hands a run's outcomes on to `count` (a summary), the names of one file together as
// one outcome once its last name has run.
class GroupedOutcomes {
public:
    GroupedOutcomes(std::vector<std::size_t> groups, std::function<void(const FileOutcome&)> count);
    // How many files the list holds, as the user counts them; after Finish, a file
    // whose names were cut short counts as that many names.
    std::size_t Files() const { return files_; }
    // The outcome of the listed file at `index`.
    void Add(std::size_t index, FileOutcome outcome);
    // A run that stopped among the names of a file: those names no longer go as one
    // file, and each one run counts alone, as a name listed without the others would
    // (the content was left to the names not run, which count as files not started).
    void Finish();

private:
    std::vector<std::size_t> groups_;
    std::function<void(const FileOutcome&)> count_;
    std::size_t files_ = 0;
    std::map<std::size_t, std::size_t> namesLeft_;
    std::map<std::size_t, std::vector<FileOutcome>> names_;
};

}  // namespace crds

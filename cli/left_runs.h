#pragma once
// What deletion runs that were cut short (killed, a power cut) left behind, found through
// their records (files/deletion/run_record.h) and finished with the same sequence as
// `delete`: offered by `delete` and `check` before they do their own work, listed and
// finished by `resume`.

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/file_in_folder.h"
#include "platform/folder_entries.h"

namespace crds::cli {

enum class LeftRunsMode {
    Offer,  // delete, check: asked on a terminal, else said on stderr
    Ask,    // resume: asked; without a terminal, refused
    Yes,    // resume --yes: finished without asking
};

// Finds the records of runs that did not end and does with each what `mode` says.
// Returns 0 when nothing is left to finish, 1 when something is (declined, or not
// finished), 2 when resume could not ask. `jobs` 0: chosen from the files, as delete does.
int TakeLeftRuns(LeftRunsMode mode, std::size_t jobs);

// Deletes files left by such a run as `delete` does (summary included), each only
// while it is the file with its identity. `recorded` is called once this run's own
// record is on the disk. The exit code as `delete`'s.
int FinishFiles(const std::vector<FileInFolder>& files,
                const std::vector<platform::FileIdentity>& identities, std::size_t jobs,
                const std::function<void()>& recorded);

}  // namespace crds::cli

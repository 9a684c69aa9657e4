#pragma once
// Deleting a list of files with several of them under way at once, for the command
// line (the window keeps to one file at a time). Each file goes through
// DeleteListedFile on an engine of its own. Files start in list order and their
// outcomes come back in list order, whatever order they finish in, so that a run
// reports the same whatever the number of jobs. A stop request lets the files under
// way finish and starts no new one.
//
// Small files spend their time waiting for flushes, which the file system can commit
// together when several files are under way; a big file's cipher keeps a core busy.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

#include "files/deletion/file_deletion.h"

namespace crds {

struct ParallelRun {
    // Files under way at once (0 counts as 1). With 1 everything runs on the caller's
    // thread.
    std::size_t jobs = 1;
    // Asked before each file starts, one call at a time but from whichever thread
    // starts it; once it returns true no further file starts. May be empty.
    std::function<bool()> stopRequested;
    // The share of the run done so far (0 to 1), now and then, always on the caller's
    // thread: as files end and, within big files, as their engines move on. May be empty.
    std::function<void(double)> progress;
};

// The outcomes of the files that were started, in list order: every file, unless a
// stop was requested, and then the files before the first one not started.
std::vector<FileOutcome> DeleteFiles(const std::vector<std::filesystem::path>& files,
                                     const ParallelRun& run);

// The number of cores, at least 1: the default number of jobs.
std::size_t DefaultJobs();

}  // namespace crds

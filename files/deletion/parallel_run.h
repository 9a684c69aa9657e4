#pragma once
// Deleting a list of files with several of them under way at once, for the command
// line (the window keeps to one file at a time). Each job has an engine of its own.
// Files start in list order and their outcomes come back in list order, whatever
// order they finish in, so that a run reports the same whatever the number of jobs. A
// stop request lets the files under way finish and starts no new one.
//
// Names that must go one after the other (the names of one file when all of them are
// listed: the last is overwritten once the others are gone) never run at once: a job
// that takes one waits until the name before it has gone its whole way.
//
// Small files spend their time waiting for flushes, which the file system can commit
// together when several files are under way; a big file's cipher keeps a core busy.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "files/deletion/file_deletion.h"

namespace crds {

class Engine;

struct ParallelRun {
    // Files under way at once (0 counts as 1). With 1 everything runs on the caller's
    // thread, on one engine.
    std::size_t jobs = 1;
    // For each file, the group it must go in turn with (e.g. WholeLinkGroups), or
    // kNoTurns; empty: no file waits for another.
    std::vector<std::size_t> turns;
    // Asked before each file starts, one call at a time but from whichever thread
    // starts it; once it returns true no further file starts. May be empty.
    std::function<bool()> stopRequested;
    // The share of the run done so far (0 to 1), now and then, always on the caller's
    // thread: as files end and, within big files, as their engines move on. May be empty.
    std::function<void(double)> progress;
};

inline constexpr std::size_t kNoTurns = std::numeric_limits<std::size_t>::max();

// Deletes file `index` of the list on `engine`, as job `job` (0 .. jobs - 1).
using DeleteOneFile =
    std::function<FileOutcome(Engine& engine, std::size_t index, std::size_t job)>;

// Runs `deleteOne` over the list's `count` files. Returns the outcomes of the files
// that were started, in list order: every file, unless a stop was requested, and then
// the files before the first one not started.
std::vector<FileOutcome> DeleteEach(std::size_t count, const DeleteOneFile& deleteOne,
                                    const ParallelRun& run);

// The number of cores, at least 1.
std::size_t DefaultJobs();

// Content up to this size is a small file: it waits for its flushes far longer than its
// cipher keeps a core busy.
inline constexpr std::uint64_t kSmallFileBytes = std::uint64_t{1} << 20;
// Files under way at once in a run of mostly small files: enough for one flush of a
// folder to cover the renames (or removals) of many of them.
inline constexpr std::size_t kSmallFileJobs = 32;

// The default number of jobs for a run of `small` small files and `other` larger ones:
// the cores (DefaultJobs), or kSmallFileJobs when at least three in four files are small.
std::size_t JobsFor(std::size_t small, std::size_t other);

// The same for these sizes (of a sample of the run's files, say).
std::size_t JobsForSizes(const std::vector<std::uint64_t>& sizes);

}  // namespace crds

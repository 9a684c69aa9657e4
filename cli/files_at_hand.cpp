/*
 * Keeps one entry per job under a mutex: each Set replaces that job's entry, then gathers the
 * entries with a name, orders them by list index and hands their texts to the stop signals
 * together, or silences the signals when no job has a file.
 */
#include "cli/files_at_hand.h"

#include <algorithm>

namespace crds::cli {

FilesAtHand::FilesAtHand(platform::StopSignals& signals, std::size_t jobs)
    : signals_(signals), jobs_(jobs) {}

void FilesAtHand::Set(std::size_t job, std::size_t index, const std::string& name,
                      const std::string& state) {
    const std::lock_guard lock(mutex_);
    // at() throws std::out_of_range for a job not below the count given to the constructor.
    jobs_.at(job) = Entry{index, FileAtHand{name, state}};
    std::vector<Entry> atHand;
    for (const auto& entry : jobs_) {
        if (!entry.file.name.empty())
            atHand.push_back(entry);
    }
    std::sort(atHand.begin(), atHand.end(),
              [](const Entry& a, const Entry& b) { return a.index < b.index; });
    std::vector<FileAtHand> files;
    for (auto& entry : atHand)
        files.push_back(std::move(entry.file));
    // Under the lock: the signals take one set of texts at a time.
    if (files.empty())
        signals_.Silence();
    else
        signals_.Say(MakeStopSignalTexts(files));
}

}  // namespace crds::cli

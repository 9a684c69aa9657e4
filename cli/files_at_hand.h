#pragma once
// The files a deletion run has under way, one per job, for what the stop signals say:
// each job tells what a third signal would leave of its file as the file goes its
// way, and the signals get them all together, in list order. With one job the texts
// are those of that one file.

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "cli/stop_signal_texts.h"
#include "platform/stop_signals.h"

namespace crds::cli {

class FilesAtHand {
public:
    FilesAtHand(platform::StopSignals& signals, std::size_t jobs);

    // Job `job`'s file, the list's file `index`, and what a third signal would leave
    // of it; an empty name: the job has no file at hand. Any thread (the engine's own
    // too, as it starts to write), never two at once for one job.
    void Set(std::size_t job, std::size_t index, const std::string& name, const std::string& state);

private:
    struct Entry {
        std::size_t index = 0;
        FileAtHand file;  // an empty name: none
    };
    platform::StopSignals& signals_;
    std::mutex mutex_;
    std::vector<Entry> jobs_;
};

}  // namespace crds::cli

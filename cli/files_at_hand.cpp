#include "cli/files_at_hand.h"

namespace crds::cli {

FilesAtHand::FilesAtHand(StopSignals& signals, std::size_t jobs)
    : signals_(signals), files_(jobs) {}

void FilesAtHand::Set(std::size_t job, const std::string& name, const std::string& state) {
    const std::lock_guard lock(mutex_);
    files_.at(job) = StopSignals::FileAtHand{name, state};
    std::vector<StopSignals::FileAtHand> atHand;
    for (const auto& file : files_) {
        if (!file.name.empty())
            atHand.push_back(file);
    }
    // Under the lock: the signals take one set of texts at a time.
    signals_.SetFiles(atHand);
}

}  // namespace crds::cli

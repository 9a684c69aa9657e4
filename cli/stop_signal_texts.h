#pragma once
// What the stop-signal handler says about the files at hand, made beforehand so that
// the handler only writes it: the first signal's line, the second's, and what a third
// leaves behind.

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "cli/stop_signals.h"

namespace crds::cli {

struct StopSignalTexts {
    std::string first;   // "finishing NAME..."
    std::string second;  // "still finishing NAME...; a third signal ends at once"
    std::string ended;   // what is left where, when the program ends in the middle
};

// The texts for `files` (at least one).
StopSignalTexts MakeStopSignalTexts(const std::vector<StopSignals::FileAtHand>& files);

// The texts a handler may say at any moment while other threads remake them (delete
// -j): two sets, handlers read the one published, and the other is rewritten only once
// no handler still holds it. A handler touches nothing here but lock-free atomics.
class PublishedTexts {
public:
    // Makes and publishes the texts for `files`; an empty list: none.
    void Publish(const std::vector<StopSignals::FileAtHand>& files);
    void Clear() noexcept { published_.store(nullptr); }

    // In a handler: the texts published now (nullptr: none), held until Release.
    const StopSignalTexts* Hold() noexcept {
        saying_.fetch_add(1);
        return published_.load();
    }
    void Release() noexcept { saying_.fetch_sub(1); }

private:
    std::array<StopSignalTexts, 2> texts_;
    std::atomic<const StopSignalTexts*> published_{nullptr};
    std::atomic<int> saying_{0};
};

}  // namespace crds::cli

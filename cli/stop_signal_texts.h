#pragma once
// What the stop-signal handler says about the files at hand, made beforehand so that
// the handler only writes it: the first signal's line, the second's, and what a third
// leaves behind.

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

}  // namespace crds::cli

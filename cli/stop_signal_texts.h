#pragma once
// What the stop signals say about the files a deletion run has at hand
// (platform/stop_signals.h): the first signal's line, the second's, and what a third
// leaves behind.

#include <string>
#include <vector>

#include "platform/stop_signals.h"

namespace crds::cli {

// A file at hand, and what a third signal would leave of it ("was not changed", "is
// left under the name X").
struct FileAtHand {
    std::string name;
    std::string state;
};

// The texts for `files` (at least one).
platform::StopSignalTexts MakeStopSignalTexts(const std::vector<FileAtHand>& files);

}  // namespace crds::cli

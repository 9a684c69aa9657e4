#pragma once
// A one-line progress display on stderr, redrawn in place. It shows only on a
// terminal: piped or redirected output gets nothing.
// The label and texts are shown with names escaped (platform/shown_text.h).

#include <cstdio>
#include <string>

#include "platform/console.h"

namespace crds::cli {

// Whether to show the line at all.
using platform::StderrIsTerminal;

class ProgressLine {
public:
    // Shows "label  NN%" while it lives, when `enabled`; clears the line at the end.
    ProgressLine(std::string label, bool enabled);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Redraws only when the percentage changed.
    void Update(int percent);
    // Shows "label  text" instead, for progress that a percentage does not tell.
    void UpdateText(const std::string& text);

private:
    std::string label_;
    bool enabled_;
    bool shown_ = false;
    int percent_ = -1;
};

}  // namespace crds::cli

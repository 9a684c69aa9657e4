/*
 * Keeps one progress line on stderr, redrawn in place after a carriage return, and erases it on
 * destruction if it was ever drawn.
 */
#include "cli/progress_line.h"

#include <algorithm>

#include "platform/shown_text.h"

namespace crds::cli {

ProgressLine::ProgressLine(std::string label, bool enabled)
    : label_(ShownText(label)), enabled_(enabled) {}

ProgressLine::~ProgressLine() {
    if (shown_) {
        std::fputs("\r\033[K", stderr);  // back to the start, erase to the end of the line
        std::fflush(stderr);
    }
}

void ProgressLine::Update(int percent) {
    // Clamping first makes 100 and 130 the same value, so only one redraw happens; percent_
    // starting at -1 makes the first enabled call always draw.
    percent = std::clamp(percent, 0, 100);
    if (!enabled_ || percent == percent_)
        return;
    percent_ = percent;
    shown_ = true;
    std::fprintf(stderr, "\r%s %3d%%", label_.c_str(), percent);
    std::fflush(stderr);
}

void ProgressLine::UpdateText(const std::string& text) {
    if (!enabled_)
        return;
    shown_ = true;
    std::fprintf(stderr, "\r\033[K%s  %s", label_.c_str(), ShownText(text).c_str());
    std::fflush(stderr);
}

}  // namespace crds::cli

/*
 * Builds the stop-signal handler's three messages ahead of time, joining the file names for the
 * first two and name-and-state pairs for the last.
 */
#include "cli/stop_signal_texts.h"

namespace crds::cli {

platform::StopSignalTexts MakeStopSignalTexts(const std::vector<FileAtHand>& files) {
    std::string names;
    std::string left;
    for (const auto& file : files) {
        // Separators go only between entries: files a (state S) and b (state T) give "a, b" and "a
        // S; b T".
        names += (names.empty() ? "" : ", ") + file.name;
        left += (left.empty() ? "" : "; ") + file.name + " " + file.state;
    }
    platform::StopSignalTexts texts;
    texts.first = "\ncrds-cli: finishing " + names + "\xE2\x80\xA6\n";
    texts.second = "crds-cli: still finishing " + names +
                   "\xE2\x80\xA6; a third signal ends crds-cli at once\n";
    texts.ended = "crds-cli: ended at once; " + left + "\n";
    return texts;
}

}  // namespace crds::cli

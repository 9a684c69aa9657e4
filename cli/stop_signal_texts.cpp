#include "cli/stop_signal_texts.h"

#include <thread>
#include <utility>

namespace crds::cli {

StopSignalTexts MakeStopSignalTexts(const std::vector<StopSignals::FileAtHand>& files) {
    std::string names;
    std::string left;
    for (const auto& file : files) {
        names += (names.empty() ? "" : ", ") + file.name;
        left += (left.empty() ? "" : "; ") + file.name + " " + file.state;
    }
    StopSignalTexts texts;
    texts.first = "\ncrds-cli: finishing " + names + "\xE2\x80\xA6\n";
    texts.second = "crds-cli: still finishing " + names +
                   "\xE2\x80\xA6; a third signal ends crds-cli at once\n";
    texts.ended = "crds-cli: ended at once; " + left + "\n";
    return texts;
}

void PublishedTexts::Publish(const std::vector<StopSignals::FileAtHand>& files) {
    if (files.empty()) {
        Clear();
        return;
    }
    StopSignalTexts& next = published_.load() == &texts_[0] ? texts_[1] : texts_[0];
    StopSignalTexts made = MakeStopSignalTexts(files);
    while (saying_.load() != 0)
        std::this_thread::yield();
    next = std::move(made);
    published_.store(&next);
}

}  // namespace crds::cli

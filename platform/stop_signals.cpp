/*
 * Publishes new stop-signal texts into whichever of the two sets is not the published one.
 */
#include "platform/published_texts.h"

#include <thread>
#include <utility>

namespace crds::platform {

void PublishedTexts::Publish(StopSignalTexts texts) {
    StopSignalTexts& next = published_.load() == &texts_[0] ? texts_[1] : texts_[0];
    // A handler may still hold next from an earlier publish.
    while (saying_.load() != 0)
        std::this_thread::yield();
    next = std::move(texts);
    published_.store(&next);
}

}  // namespace crds::platform

#pragma once
// What the stop-signal handlers say (stop_signals.h), kept where a handler may read it
// at any moment while another thread remakes it.

#include <array>
#include <atomic>

#include "platform/stop_signals.h"

namespace crds::platform {

// The texts a handler may say at any moment while another thread remakes them: two
// sets, handlers read the one published, and the other is rewritten only once no
// handler still holds it. A handler touches nothing here but lock-free atomics.
class PublishedTexts {
public:
    void Publish(StopSignalTexts texts);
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

}  // namespace crds::platform

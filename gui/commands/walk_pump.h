#pragma once
// The event pump of a long folder walk. The walk yields at every folder and every entry
// it reads, hundreds of thousands of times for a large tree; letting window events run
// that often would cost more than the walk itself, so they run at most once per interval
// (the first yield always lets them run). Before they run, `beforePump` gets the chance
// to show what was found so far. Once the window has been closed (`stopRequested`), a
// yield raises WalkStopped, so that the walk ends at its next entry.

#include <QElapsedTimer>
#include <chrono>
#include <functional>

#include "files/walk/walk_callbacks.h"

namespace crds {

// Raised by WalkPump through the walk when the program is ending; not a failure.
struct WalkStopped {};

class WalkPump {
public:
    static constexpr std::chrono::milliseconds kInterval{10};

    WalkPump(EventPump pump, std::function<void()> beforePump, std::function<bool()> stopRequested,
             std::chrono::milliseconds interval = kInterval);

    // One yield of the walk: lets events run when the interval has passed. Raises
    // WalkStopped when the program is ending.
    void operator()();

    // The callback to hand to the walk; refers to this object.
    EventPump callback() {
        return [this] { (*this)(); };
    }

    // How many times window events were let run.
    long pumps() const { return pumps_; }

private:
    EventPump pump_;
    std::function<void()> beforePump_;
    std::function<bool()> stopRequested_;
    std::chrono::milliseconds interval_;
    QElapsedTimer sinceLast_;
    long pumps_ = 0;
};

}  // namespace crds

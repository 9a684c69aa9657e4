#pragma once
// What a caller lends the engine: the cancel flag it may raise, the progress the engine
// reports into, and the host's callbacks. The caller owns it; an engine is given one
// when it is made and uses it for every operation it runs.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>

namespace crds {

struct CryptControl {
    // Both may be empty (no window: nothing to pump, no pointer to show).
    std::function<void()> pumpEvents;               // let the host's event loop run
    std::function<void(bool busy)> setBusyPointer;  // application-wide hourglass on/off
    // Raised by the host, from its pumpEvents or from another thread; seen at the next
    // checkpoint.
    std::atomic<bool> cancel{false};
    // Percent of the operation under way, as the last checkpoint left it.
    std::atomic<std::int16_t> progress{0};

    // An operation starts: a cancel meant for the last one does not carry over.
    void Begin() {
        cancel.store(false);
        progress.store(0, std::memory_order_relaxed);
    }

    void PumpEvents() const {
        if (pumpEvents)
            pumpEvents();
    }
    void SetBusy(bool busy) const {
        if (setBusyPointer)
            setBusyPointer(busy);
    }
    bool Cancelled() const { return cancel.load(); }

    // A checkpoint of a long loop: pump events, then report whether the host asked
    // to cancel; if not, store the progress (rounded half to even).
    bool CheckpointCancelled(double percent) {
        PumpEvents();
        if (Cancelled())
            return true;
        progress.store(static_cast<std::int16_t>(std::nearbyint(percent)),
                       std::memory_order_relaxed);
        return false;
    }
};

// Sets the application-wide busy pointer for as long as it lives.
class BusyPointer {
public:
    explicit BusyPointer(const CryptControl& control) : control_(control) {
        control_.SetBusy(true);
    }
    ~BusyPointer() { control_.SetBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    const CryptControl& control_;
};

}  // namespace crds

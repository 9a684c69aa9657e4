/*
 * Throttles a folder walk's yields so that window events run at most once per interval. A stop
 * request raises WalkStopped.
 */
#include "gui/commands/walk_pump.h"

#include <utility>

namespace crds {

WalkPump::WalkPump(EventPump pump, std::function<void()> beforePump,
                   std::function<bool()> stopRequested, std::chrono::milliseconds interval)
    : pump_(std::move(pump)),
      beforePump_(std::move(beforePump)),
      stopRequested_(std::move(stopRequested)),
      interval_(interval) {}

void WalkPump::operator()() {
    // The timer is invalid before the first call, so the first yield always lets events run.
    if (sinceLast_.isValid() && sinceLast_.elapsed() < interval_.count())
        return;
    if (beforePump_)
        beforePump_();
    if (pump_)
        pump_();
    ++pumps_;
    // The interval is counted from the end of the events just run.
    sinceLast_.start();
    // The stop request is checked only on yields where events ran.
    if (stopRequested_ && stopRequested_())
        throw WalkStopped{};
}

}  // namespace crds

#pragma once
// Pause: waits while window events keep running (painting, clicks), measured on a
// monotonic clock so a change of the wall clock (or midnight) cannot stretch or cut it.

#include <chrono>

namespace crds {

void PauseWithEvents(std::chrono::milliseconds length);

}  // namespace crds

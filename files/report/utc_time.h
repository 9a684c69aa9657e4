#pragma once
// Times as the reports give them.

#include <chrono>
#include <string>

namespace crds {

// ISO 8601 in UTC to the second, e.g. "2024-05-01T12:00:00Z".
std::string IsoUtcTime(std::chrono::system_clock::time_point time);

}  // namespace crds

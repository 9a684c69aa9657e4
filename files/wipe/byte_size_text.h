#pragma once
// Sizes, rates and durations as a person reads them: "1.5 GiB", "212 MiB/s", "2 min 05 s".

#include <chrono>
#include <cstdint>
#include <string>

namespace crds {

// "0 bytes", "512 bytes", "1.0 KiB", "12.3 MiB", "1.5 GiB", "2.0 TiB".
std::string ByteSizeText(std::uint64_t bytes);

// ByteSizeText of bytes per second, with "/s"; "-" when no time has passed.
std::string RateText(std::uint64_t bytes, std::chrono::steady_clock::duration elapsed);

// "0.4 s", "12 s", "2 min 05 s", "1 h 02 min".
std::string DurationText(std::chrono::steady_clock::duration duration);

}  // namespace crds

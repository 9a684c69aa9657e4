/*
 * Formats byte counts in binary units, transfer rates and elapsed times as short text.
 */
#include "files/wipe/byte_size_text.h"

#include <cstdio>

namespace crds {

std::string ByteSizeText(std::uint64_t bytes) {
    // Below 1 KiB the exact count is shown, singular only for one.
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // 1023.96 MiB would print as "1024.0 MiB": move up a unit once it rounds to 1024.
    while (value >= 1023.95 && unit + 1 < std::size(kUnits)) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string RateText(std::uint64_t bytes, std::chrono::steady_clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // A zero or negative span would divide by zero or give a negative rate.
    if (seconds <= 0.0)
        return "-";
    return ByteSizeText(static_cast<std::uint64_t>(static_cast<double>(bytes) / seconds)) + "/s";
}

std::string DurationText(std::chrono::steady_clock::duration duration) {
    const double seconds = std::chrono::duration<double>(duration).count();
    char text[32];
    if (seconds < 10.0) {
        std::snprintf(text, sizeof text, "%.1f s", seconds < 0.0 ? 0.0 : seconds);
        return text;
    }
    // From 10 s on, time is rounded to whole seconds. 125.4 s prints "2 min 05 s"; 3725 s prints
    // "1 h 02 min", dropping the seconds.
    const auto whole = static_cast<long long>(seconds + 0.5);
    if (whole < 60)
        std::snprintf(text, sizeof text, "%lld s", whole);
    else if (whole < 3600)
        std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld h %02lld min", whole / 3600, whole / 60 % 60);
    return text;
}

}  // namespace crds

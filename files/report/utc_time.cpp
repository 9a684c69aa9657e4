/*
 * Formats a time as an ISO 8601 UTC string to whole seconds; the 32-byte buffer holds the 20
 * characters and their terminator.
 */
#include "files/report/utc_time.h"

#include <ctime>

namespace crds {

std::string IsoUtcTime(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &seconds);
#else
    gmtime_r(&seconds, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace crds

/*
 * Reads the host name and the effective user's login name through POSIX calls, with fallbacks when
 * either cannot be learnt.
 */
#ifndef _WIN32

#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/run_place.h"

namespace crds::platform {

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // Passing one less than the zeroed array's size keeps its last byte a NUL, even for a name cut
    // short.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string UserName() {
    const uid_t uid = ::geteuid();
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr)
        return found->pw_name;
    // With no passwd entry, for example for uid 1001, the result is "1001".
    return std::to_string(uid);
}

}  // namespace crds::platform

#endif  // _WIN32

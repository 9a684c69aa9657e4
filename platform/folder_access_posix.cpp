#ifndef _WIN32

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/folder_access.h"

namespace crds::platform {

bool MayCreateIn(const std::filesystem::path& folder) noexcept {
    // The effective ids decide, as they will when the file is made.
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::size_t FoldersToHoldOpen() noexcept {
    // The soft limit is what this process may open now; well below it, and never so
    // many that the walk's bookkeeping matters.
    constexpr std::size_t kFewest = 8, kMost = 4096;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMost;
    const auto quarter = static_cast<std::size_t>(limit.rlim_cur / 4);
    return quarter < kFewest ? kFewest : quarter > kMost ? kMost : quarter;
}

}  // namespace crds::platform

#endif  // _WIN32

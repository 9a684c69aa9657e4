/*
 * Counts a path's hard links with lstat, so a symbolic link is not followed; gives 0 when lstat
 * fails.
 */
#ifndef _WIN32

#include <sys/stat.h>

#include "platform/link_count.h"

namespace crds {

std::uint64_t LinkCount(const std::filesystem::path& path) noexcept {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_nlink);
}

}  // namespace crds

#endif  // _WIN32

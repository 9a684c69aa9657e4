// statx asks for the birth time where the kernel and the file system keep one.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/file_birth.h"

namespace crds::platform {

std::uint64_t BirthTime(const FolderHandle& folder, const std::filesystem::path& name) noexcept {
#ifdef STATX_BTIME
    struct statx st {};
    if (::statx(folder.native(), name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BTIME,
                &st) != 0 ||
        (st.stx_mask & STATX_BTIME) == 0 || st.stx_btime.tv_sec < 0)
        return 0;
    return static_cast<std::uint64_t>(st.stx_btime.tv_sec) * 1000000000u + st.stx_btime.tv_nsec;
#else
    (void)folder;
    (void)name;
    return 0;
#endif
}

}  // namespace crds::platform

#endif  // _WIN32

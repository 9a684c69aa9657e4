#ifdef _WIN32

#include <windows.h>

#include "platform/link_count.h"
#include "platform/long_path.h"

namespace crds {

std::uint64_t LinkCount(const std::filesystem::path& path) noexcept {
    // Opened for no access at all and without following a reparse point: the entry
    // itself is looked at, nothing is read and no link is followed.
    const HANDLE handle = ::CreateFileW(
        LongPathForm(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL ok = ::GetFileInformationByHandle(handle, &info);
    ::CloseHandle(handle);
    return ok ? static_cast<std::uint64_t>(info.nNumberOfLinks) : 0;
}

}  // namespace crds

#endif  // _WIN32

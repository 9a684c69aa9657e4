// The creation time, read through a handle that opens a reparse point as itself.
#ifdef _WIN32

#include <windows.h>

#include "platform/file_birth.h"
#include "platform/long_path.h"

namespace crds::platform {

std::uint64_t BirthTime(const FolderHandle& folder, const std::filesystem::path& name) noexcept {
    try {
        const HANDLE handle = ::CreateFileW(
            LongPathForm(folder.PathOf(name)).c_str(), FILE_READ_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return 0;
        FILETIME created{}, accessed{}, written{};
        const BOOL ok = ::GetFileTime(handle, &created, &accessed, &written);
        ::CloseHandle(handle);
        if (!ok)
            return 0;
        return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    } catch (...) {
        return 0;
    }
}

}  // namespace crds::platform

#endif  // _WIN32

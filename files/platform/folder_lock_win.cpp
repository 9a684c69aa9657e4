// The folder held open for delete access without sharing delete: a second holder is
// refused with a sharing violation, and the system closes the handle of a killed process.
#ifdef _WIN32

#include <windows.h>

#include <system_error>

#include "files/platform/folder_lock.h"

namespace crds::platform {

FolderLock::Result FolderLock::TryLock(const std::filesystem::path& folder,
                                       std::optional<FolderLock>& lock, std::string& error) {
    const HANDLE handle = ::CreateFileW(
        folder.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_SHARING_VIOLATION)
            return Result::Busy;
        const auto text = folder.u8string();
        error = std::system_category().message(static_cast<int>(err)) + ": " +
                std::string(text.begin(), text.end());
        return Result::Failed;
    }
    lock.emplace(FolderLock(reinterpret_cast<std::intptr_t>(handle)));
    return Result::Locked;
}

void FolderLock::Release() noexcept {
    if (handle_ != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}

}  // namespace crds::platform

#endif  // _WIN32

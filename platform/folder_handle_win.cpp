// Folders held open by handle. The handle shares reading and writing but not delete,
// so the folder cannot be renamed or removed while it is held; names inside it are then
// reached by the folder's path, which keeps leading to this folder.
#ifdef _WIN32

#include <windows.h>

#include "platform/folder_handle.h"
#include "platform/long_path.h"
#include "platform/system_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

std::shared_ptr<const FolderHandle> OpenFolderPath(const fs::path& path, bool follow,
                                                   const fs::path& shown) {
    const fs::path target = path.empty() ? fs::path(L".") : path;
    const HANDLE handle = ::CreateFileW(
        LongPathForm(target).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Whatever else stops the open, no folder of ours is there.
        const DWORD err = ::GetLastError();
        RaiseSystemError(err == ERROR_ACCESS_DENIED ? err : ERROR_PATH_NOT_FOUND, shown,
                         FailedOn::Folder);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (!follow && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
        ::CloseHandle(handle);
        RaiseSystemError(ERROR_PATH_NOT_FOUND, shown, FailedOn::Folder);
    }
    return std::make_shared<const FolderHandle>(handle, shown);
}

}  // namespace

std::shared_ptr<const FolderHandle> FolderHandle::Open(const fs::path& path, bool followLast) {
    return OpenFolderPath(path, followLast, path);
}

std::shared_ptr<const FolderHandle> FolderHandle::OpenChild(const fs::path& name,
                                                            const fs::path& shown) const {
    return OpenFolderPath(PathOf(name), false, shown);
}

FolderHandle::~FolderHandle() {
    if (native_ != nullptr && native_ != INVALID_HANDLE_VALUE)
        ::CloseHandle(native_);
}

}  // namespace crds

#endif  // _WIN32

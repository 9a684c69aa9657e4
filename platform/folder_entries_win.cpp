// On Windows the held folder handle keeps the folder in place (it does not share
// delete), so a name inside it is reached through the folder's path.
#ifdef _WIN32

#include <windows.h>

#include "platform/file_services.h"
#include "platform/folder_entries.h"
#include "platform/long_path.h"
#include "platform/system_error.h"

namespace crds::platform {

namespace fs = std::filesystem;

namespace {

std::optional<EntryState> StateOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    EntryState state;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        state.kind = EntryKind::Symlink;
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        state.kind = EntryKind::Directory;
    else
        state.kind = EntryKind::Regular;
    state.identity = {info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    state.links = info.nNumberOfLinks;
    state.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return state;
}

bool NameFree(DWORD err) {
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
}

}  // namespace

std::optional<EntryState> LookAt(const FolderHandle& folder, const fs::path& name) noexcept {
    if (name.empty())
        return std::nullopt;
    return LookAtPath(folder.PathOf(name));
}

std::optional<EntryState> LookAtPath(const fs::path& path) noexcept {
    if (path.empty())
        return std::nullopt;
    const HANDLE handle = ::CreateFileW(
        LongPathForm(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    auto state = StateOfHandle(handle);
    ::CloseHandle(handle);
    return state;
}

std::optional<EntryState> EntryAt(const FolderHandle& folder, const fs::path& name) {
    const fs::path path = folder.PathOf(name);
    const HANDLE handle = ::CreateFileW(
        LongPathForm(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    DWORD err = ERROR_SUCCESS;
    std::optional<EntryState> state;
    if (handle == INVALID_HANDLE_VALUE) {
        err = ::GetLastError();
        if (err == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
    } else {
        state = StateOfHandle(handle);
        err = state ? ERROR_SUCCESS : ::GetLastError();
        ::CloseHandle(handle);
        if (state)
            return state;
    }
    // A file whose delete waits for another program's handle refuses opens too: its
    // name is still there.
    RaiseSystemError(err, path, FailedOn::Entry);
}

std::optional<EntryState> LookAtOpen(NativeFile file) noexcept {
    if (file == nullptr || file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    return StateOfHandle(file);
}

void RenameInFolder(const FolderHandle& folder, const fs::path& from, const fs::path& to) {
    RenameNoReplace(folder.PathOf(from), folder.PathOf(to));
}

void AddOwnerReadWrite(const FolderHandle& folder, const fs::path& name) noexcept {
    // Windows has no owner bits: archive alone clears what stops the rewrite and the
    // delete.
    try {
        SetAttributes(folder.PathOf(name), kArchive);
    } catch (...) {
    }
}

void SetArchiveAt(const FolderHandle& folder, const fs::path& name) {
    SetAttributes(folder.PathOf(name), kArchive);
}

void RemoveAt(const FolderHandle& folder, const fs::path& name, NativeFile open) {
    if (name.empty())
        return;
    if (open != nullptr && open != INVALID_HANDLE_VALUE) {
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        if (::SetFileInformationByHandle(open, FileDispositionInfo, &disposition,
                                         sizeof(disposition))) {
            return;
        }
    }
    const fs::path path = folder.PathOf(name);
    const std::wstring native = LongPathForm(path);
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD err = ::GetLastError();
        if (NameFree(err))
            return;
        RaiseSystemError(err, path, FailedOn::Entry);
    }
    bool removed = true;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // Only a link to a folder is removed (as the link); a real folder never is.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            removed = ::RemoveDirectoryW(native.c_str()) != 0;
    } else {
        removed = ::DeleteFileW(native.c_str()) != 0;
    }
    if (!removed) {
        const DWORD err = ::GetLastError();
        if (!NameFree(err))
            RaiseSystemError(err, path, FailedOn::Entry);
    }
}

std::vector<DirEntry> ListFolderAt(const FolderHandle& folder) {
    return ListDirectoryTypes(folder.path());
}

void SyncFolder(const FolderHandle& folder) noexcept {
    SyncFolder(folder.path());
}

void FlushFolder(const FolderHandle& folder) {
    // Windows flushes a folder only through a handle with write access, which is often
    // refused; what the flush could not do is not known there.
    SyncFolder(folder.path());
}

}  // namespace crds::platform

#endif  // _WIN32

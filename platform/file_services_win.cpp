// Windows file services: the system's own attribute, rename and listing calls. Links
// (symbolic links and junctions) are handled as themselves, never as their targets.
// Every path goes through LongPathForm, so that length is no limit.
#ifdef _WIN32

#include <windows.h>

#include <algorithm>

#include "platform/file_services.h"
#include "platform/long_path.h"
#include "platform/system_error.h"

namespace crds::platform {

namespace {

constexpr DWORD kAttributeMask = kReadOnly | kHidden | kSystem | kDirectory | kArchive;

bool IsLink(DWORD attributes, DWORD reparseTag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (reparseTag == IO_REPARSE_TAG_SYMLINK || reparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

class FindHandle {
public:
    explicit FindHandle(HANDLE handle) noexcept : handle_(handle) {}
    ~FindHandle() {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::FindClose(handle_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE get() const noexcept { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

bool FileExists(const fs::path& path) noexcept {
    return !path.empty() &&
           ::GetFileAttributesW(LongPathForm(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void KillFile(const fs::path& path) noexcept {
    if (path.empty())
        return;
    const DWORD attributes = ::GetFileAttributesW(LongPathForm(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // Only a link to a folder is removed (as the link); a real folder never is.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            ::RemoveDirectoryW(LongPathForm(path).c_str());
        return;
    }
    ::DeleteFileW(LongPathForm(path).c_str());
}

void RenameNoReplace(const fs::path& from, const fs::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the system refuses to replace anything, in one
    // step; a symbolic link is moved as the link.
    if (!::MoveFileExW(LongPathForm(from).c_str(), LongPathForm(to).c_str(), 0)) {
        const DWORD err = ::GetLastError();
        RaiseSystemError(err, err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS ? to : from,
                         FailedOn::Entry);
    }
}

void SetAttributes(const fs::path& path, std::uint32_t attributes) {
    const DWORD value = attributes & (kReadOnly | kHidden | kSystem | kArchive);
    if (!::SetFileAttributesW(LongPathForm(path).c_str(),
                              value == 0 ? FILE_ATTRIBUTE_NORMAL : value)) {
        RaiseSystemError(::GetLastError(), path, FailedOn::Entry);
    }
}

std::vector<DirEntry> ListDirectory(const fs::path& folder) {
    std::vector<DirEntry> entries;
    WIN32_FIND_DATAW data{};
    const fs::path pattern = folder / L"*";
    const FindHandle find(::FindFirstFileExW(LongPathForm(pattern).c_str(), FindExInfoBasic, &data,
                                             FindExSearchNameMatch, nullptr,
                                             FIND_FIRST_EX_LARGE_FETCH));
    if (find.get() == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_FILE_NOT_FOUND)
            return entries;  // a drive root with nothing on it
        RaiseSystemError(err, folder, FailedOn::Folder);
    }
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        EntryKind type = EntryKind::Regular;
        if (IsLink(data.dwFileAttributes, data.dwReserved0)) {
            type = EntryKind::Symlink;
        } else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            type = EntryKind::Directory;
        } else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
            type = EntryKind::Device;
        }
        entries.push_back(DirEntry{fs::path(name), type, data.dwFileAttributes & kAttributeMask});
    } while (::FindNextFileW(find.get(), &data));
    const DWORD err = ::GetLastError();
    if (err != ERROR_NO_MORE_FILES)
        RaiseSystemError(err, folder, FailedOn::Folder);
    // Code-unit order of the names: the same order on every run.
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        return a.name.native() < b.name.native();
    });
    return entries;
}

std::vector<DirEntry> ListDirectoryTypes(const fs::path& folder) {
    return ListDirectory(folder);  // the listing brings the attributes at no extra cost
}

fs::path ProgramFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return fs::path(L".");
        if (n < buffer.size()) {
            buffer.resize(n);
            return fs::path(buffer).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

void SyncFolder(const fs::path& folder) noexcept {
    const HANDLE handle =
        ::CreateFileW(LongPathForm(folder).c_str(), GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    ::FlushFileBuffers(handle);
    ::CloseHandle(handle);
}

}  // namespace crds::platform

#endif  // _WIN32

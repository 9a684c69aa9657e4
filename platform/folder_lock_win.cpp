// The file held open for delete access without sharing delete: a second holder is
// refused with a sharing violation, and the system closes the handle of a killed process.
#ifdef _WIN32

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/folder_lock.h"
#include "platform/long_path.h"
#include "platform/system_error.h"

namespace crds::platform {

namespace {

// Builds the error text for a failed call on `path`: the system's message for `err`, a colon, then
// the path's UTF-8 bytes copied from char8_t into a plain string.
std::string Failure(DWORD err, const std::filesystem::path& path) {
    const auto text = path.u8string();
    return SystemErrorText(err) + ": " + std::string(text.begin(), text.end());
}

}  // namespace

// Creates the lock file `name` in `folder` and writes `content` to it. CREATE_NEW fails when the
// name already exists, so an existing lock is never overwritten. The handle asks for DELETE but
// does not share it, which is what makes a later TryLock return Busy.
FolderLock::Result FolderLock::Create(const FolderHandle& folder, const std::filesystem::path& name,
                                      std::string_view content, std::optional<FolderLock>& lock,
                                      std::string& error) {
    const std::filesystem::path path = folder.PathOf(name);
    const HANDLE handle =
        ::CreateFileW(LongPathForm(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = Failure(::GetLastError(), path);
        return Result::Failed;
    }
    // The lock holds the handle from here on, so a failed write below only resets it and returns
    // Failed with `error` set.
    lock.emplace(FolderLock(reinterpret_cast<std::intptr_t>(handle)));
    DWORD wrote = 0;
    if (!::WriteFile(handle, content.data(), static_cast<DWORD>(content.size()), &wrote, nullptr) ||
        wrote != content.size()) {
        error = Failure(::GetLastError(), path);
        lock.reset();
        return Result::Failed;
    }
    return Result::Locked;
}

// Opens an existing lock file for read and delete. A sharing violation means another handle holds
// it without sharing delete; that is returned as Busy, with `error` left untouched.
FolderLock::Result FolderLock::TryLock(const FolderHandle& folder,
                                       const std::filesystem::path& name,
                                       std::optional<FolderLock>& lock, std::string& error) {
    const std::filesystem::path path = folder.PathOf(name);
    const HANDLE handle = ::CreateFileW(LongPathForm(path).c_str(), GENERIC_READ | DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_SHARING_VIOLATION)
            return Result::Busy;
        error = Failure(err, path);
        return Result::Failed;
    }
    // The open did not follow a reparse point, so a folder or link under the name is refused here
    // and reported as not found.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        ::CloseHandle(handle);
        error = Failure(ERROR_FILE_NOT_FOUND, path);
        return Result::Failed;
    }
    lock.emplace(FolderLock(reinterpret_cast<std::intptr_t>(handle)));
    return Result::Locked;
}

// Reads at most `most` bytes from offset 0, wherever the write in Create left the file position.
// No handle or a failed read gives an empty string; otherwise the string is cut to the bytes read.
std::string FolderLock::Read(std::size_t most) const {
    std::string text(most, '\0');
    DWORD read = 0;
    OVERLAPPED from{};  // offset 0 on a synchronous handle
    if (handle_ == -1 || !::ReadFile(reinterpret_cast<HANDLE>(handle_), text.data(),
                                     static_cast<DWORD>(most), &read, &from))
        read = 0;
    text.resize(read);
    return text;
}

// Renames the open file itself to `to`, so `from` is not needed. The buffer holds the structure
// plus the target's UTF-16 units: 40 characters give a FileNameLength of 80 bytes, and a null
// RootDirectory makes the name a full path.
std::string FolderLock::Rename(const FolderHandle& folder, const std::filesystem::path& /*from*/,
                               const std::filesystem::path& to) const {
    const std::filesystem::path path = folder.PathOf(to);
    const std::wstring target = LongPathForm(path);
    // The name follows the structure; zeroed, it replaces nothing.
    std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t), 0);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, target.data(), info->FileNameLength);
    // Returns empty on success, otherwise the system's message with the target path.
    if (handle_ == -1 ||
        !::SetFileInformationByHandle(reinterpret_cast<HANDLE>(handle_), FileRenameInfo, info,
                                      static_cast<DWORD>(buffer.size())))
        return Failure(::GetLastError(), path);
    return {};
}

// Returns empty when the buffers were flushed or no handle is held.
std::string FolderLock::Flush() const {
    if (handle_ == -1 || ::FlushFileBuffers(reinterpret_cast<HANDLE>(handle_)))
        return {};
    return SystemErrorText(::GetLastError());
}

// Can be called more than once: -1 marks that no handle is held.
void FolderLock::Release() noexcept {
    if (handle_ != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}

}  // namespace crds::platform

#endif  // _WIN32

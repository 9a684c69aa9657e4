#pragma once
// A lock held on a folder for as long as the object lives, through a file in it that
// also marks the folder as made by us, and released by the system when the process ends
// in any way, a kill included: whoever finds a folder that nobody holds knows that the
// run that made it is gone. The file is reached inside the folder held open, never
// through a link; only a process that may open the file can take the lock, so a folder
// that other users cannot enter carries a lock that they cannot hold.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/folder_handle.h"

namespace crds::platform {

class FolderLock {
public:
    enum class Result { Locked, Busy, Failed };

    // Creates the file `name` in `folder` (never an existing one, never through a link),
    // readable by its owner alone, with `content` in it, and holds the lock on it.
    // Locked, or Failed with errno-style text in `error`.
    static Result Create(const FolderHandle& folder, const std::filesystem::path& name,
                         std::string_view content, std::optional<FolderLock>& lock,
                         std::string& error);

    // Takes the lock on the file `name` in `folder` without waiting, never through a
    // link. Busy when another process holds it; Failed (with errno-style text in `error`)
    // when there is no such file, or it is not one of the running user's.
    static Result TryLock(const FolderHandle& folder, const std::filesystem::path& name,
                          std::optional<FolderLock>& lock, std::string& error);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    // Up to `most` bytes from the start of the locked file; fewer when it holds fewer or
    // cannot be read.
    std::string Read(std::size_t most) const;

    // Renames the locked file `from` in `folder` to `to`, never replacing anything, while
    // the lock is held (Windows renames through the held handle, the only one that may).
    // Empty, or errno-style text.
    std::string Rename(const FolderHandle& folder, const std::filesystem::path& from,
                       const std::filesystem::path& to) const;

    // Makes what Create wrote reach the disk. Empty, or errno-style text when the disk
    // did not take it.
    std::string Flush() const;

    // Lets go early (before the file is removed, which Windows refuses while held).
    void Release() noexcept;

private:
    explicit FolderLock(std::intptr_t handle) noexcept : handle_(handle) {}
    std::intptr_t handle_;  // a descriptor on POSIX, a HANDLE on Windows; -1 when released
};

}  // namespace crds::platform

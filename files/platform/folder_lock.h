#pragma once
// A lock held on a folder for as long as the object lives, and released by the system
// when the process ends in any way, a kill included: whoever finds a folder that nobody
// holds knows that the run that made it is gone.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace crds::platform {

class FolderLock {
public:
    enum class Result { Locked, Busy, Failed };

    // Takes the lock on `folder` without waiting. Busy when another process holds it;
    // Failed (with errno-style text in `error`) when the folder cannot be opened.
    static Result TryLock(const std::filesystem::path& folder, std::optional<FolderLock>& lock,
                          std::string& error);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    // Lets go early (before the folder is removed, which Windows refuses while held).
    void Release() noexcept;

private:
    explicit FolderLock(std::intptr_t handle) noexcept : handle_(handle) {}
    std::intptr_t handle_;  // a descriptor on POSIX, a HANDLE on Windows; -1 when released
};

}  // namespace crds::platform

// flock on the folder's own descriptor: the kernel drops it with the last descriptor,
// so a killed process holds nothing.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/platform/folder_lock.h"

namespace crds::platform {

FolderLock::Result FolderLock::TryLock(const std::filesystem::path& folder,
                                       std::optional<FolderLock>& lock, std::string& error) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = std::string(std::strerror(errno)) + ": " + folder.string();
        return Result::Failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EINTR)
            continue;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Result::Busy;
        error = std::string(std::strerror(err)) + ": " + folder.string();
        return Result::Failed;
    }
    lock.emplace(FolderLock(fd));
    return Result::Locked;
}

void FolderLock::Release() noexcept {
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
    handle_ = -1;
}

}  // namespace crds::platform

#endif  // _WIN32

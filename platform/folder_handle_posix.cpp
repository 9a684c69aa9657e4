// Folders held open by descriptor, opened for reading so that they can be listed and
// flushed. A folder its user may enter and write to but not list (mode 0300) is held
// by an O_PATH descriptor instead, which serves every call made inside it.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/folder_handle.h"
#include "platform/system_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

std::shared_ptr<const FolderHandle> OpenAt(int at, const char* name, bool follow,
                                           const fs::path& shown) {
    const int flags = O_DIRECTORY | O_CLOEXEC | O_NOCTTY | (follow ? 0 : O_NOFOLLOW);
    int fd;
    do {
        fd = ::openat(at, name, O_RDONLY | flags);
    } while (fd < 0 && errno == EINTR);
#ifdef O_PATH
    if (fd < 0 && errno == EACCES) {
        do {
            fd = ::openat(at, name, O_PATH | flags);
        } while (fd < 0 && errno == EINTR);
    }
#endif
    if (fd < 0)
        RaiseSystemError(errno, shown, FailedOn::Folder);
    return std::make_shared<const FolderHandle>(fd, shown);
}

}  // namespace

std::shared_ptr<const FolderHandle> FolderHandle::Open(const fs::path& path, bool followLast) {
    return OpenAt(AT_FDCWD, path.empty() ? "." : path.c_str(), followLast, path);
}

std::shared_ptr<const FolderHandle> FolderHandle::OpenChild(const fs::path& name,
                                                            const fs::path& shown) const {
    return OpenAt(native_, name.c_str(), false, shown);
}

FolderHandle::~FolderHandle() {
    if (native_ >= 0)
        ::close(native_);
}

}  // namespace crds

#endif  // _WIN32

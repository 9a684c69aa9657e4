// The permission rules of POSIX as they apply to a deletion: write and search access to
// the folder (rename, delete), the sticky bit of shared folders, write access to the
// file or the ownership that lets the sequence grant it, a read-only mount, and on
// Linux the immutable and append-only flags.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "files/platform/permission_check.h"

#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace crds::platform {

namespace fs = std::filesystem;

namespace {

#ifdef __linux__
bool Unchangeable(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    long flags = 0;
    const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}
#endif

}  // namespace

std::string WhyNotPermitted(const fs::path& path) noexcept {
    try {
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
        struct stat file {};
        struct stat dir {};
        if (::lstat(path.c_str(), &file) != 0 || ::stat(folder.c_str(), &dir) != 0)
            return {};  // a missing file says so itself
        struct statvfs volume {};
        if (::statvfs(folder.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0)
            return "read-only file system";
        if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
            return "no write access to the folder";
        const uid_t user = ::geteuid();
        if ((dir.st_mode & S_ISVTX) != 0 && user != 0 && user != file.st_uid && user != dir.st_uid)
            return "the folder lets only a file's owner rename or delete it";
        if (!S_ISREG(file.st_mode))
            return {};
#ifdef __linux__
        if (Unchangeable(path))
            return "the file is immutable or append-only";
#endif
        // The sequence makes its own files writable; others must be writable already.
        if (user != 0 && user != file.st_uid &&
            ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            return "no write access to the file";
    } catch (...) {
    }
    return {};
}

}  // namespace crds::platform

#endif  // _WIN32

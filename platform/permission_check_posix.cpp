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

#include "platform/permission_check.h"

#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace crds::platform {

namespace fs = std::filesystem;

namespace {

#ifdef __linux__
bool Unchangeable(int folder, const char* name) {
    const int fd =
        ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    long flags = 0;
    const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}
#endif

// The rules for `name` inside the folder open as `folder` (an O_PATH descriptor serves).
std::string WhyNotPermittedAt(int folder, const char* name) {
    struct stat file {};
    struct stat dir {};
    if (*name == '\0' || ::fstatat(folder, name, &file, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstat(folder, &dir) != 0)
        return {};  // a missing file says so itself
    struct statvfs volume {};
    if (::fstatvfs(folder, &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0)
        return "read-only file system";
    if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return "no write access to the folder";
    const uid_t user = ::geteuid();
    if ((dir.st_mode & S_ISVTX) != 0 && user != 0 && user != file.st_uid && user != dir.st_uid)
        return "the folder lets only a file's owner rename or delete it";
    if (!S_ISREG(file.st_mode))
        return {};
#ifdef __linux__
    if (Unchangeable(folder, name))
        return "the file is immutable or append-only";
#endif
    // The sequence makes its own files writable; others must be writable already.
    if (user != 0 && user != file.st_uid && ::faccessat(folder, name, W_OK, AT_EACCESS) != 0)
        return "no write access to the file";
    return {};
}

}  // namespace

std::string WhyNotPermitted(const fs::path& path) noexcept {
    try {
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
#ifdef O_PATH
        constexpr int kLookOnly = O_PATH;
#else
        constexpr int kLookOnly = O_RDONLY;
#endif
        const int fd = ::open(folder.c_str(), kLookOnly | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return {};
        std::string why = WhyNotPermittedAt(fd, path.filename().c_str());
        ::close(fd);
        return why;
    } catch (...) {
    }
    return {};
}

std::string WhyNotPermitted(const FolderHandle& folder, const fs::path& name) noexcept {
    try {
        return WhyNotPermittedAt(folder.native(), name.c_str());
    } catch (...) {
    }
    return {};
}

}  // namespace crds::platform

#endif  // _WIN32

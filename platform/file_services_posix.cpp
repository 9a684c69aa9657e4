// POSIX file services. Attributes are mapped onto what POSIX has: a leading dot is
// "hidden", nothing is "system", "read-only" is a file its owner cannot write, and the
// archive bit does not exist (every file reports it, as a freshly written file does on
// Windows). Symbolic links are always handled as links, never as their targets.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/file_services.h"
#include "platform/runtime_error.h"
#include "platform/system_error.h"

namespace crds::platform {

namespace {

// Closes a descriptor or directory stream on every way out.
class Fd {
public:
    explicit Fd(int fd) noexcept : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const noexcept { return fd_; }

private:
    int fd_;
};

class Dir {
public:
    explicit Dir(DIR* dir) noexcept : dir_(dir) {}
    ~Dir() {
        if (dir_ != nullptr)
            ::closedir(dir_);
    }
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;
    DIR* get() const noexcept { return dir_; }

private:
    DIR* dir_;
};

bool IsHiddenName(const char* name) {
    return name[0] == '.';
}

std::uint32_t AttributesOf(const struct stat& st, const fs::path& path) {
    std::uint32_t attributes = 0;
    const std::string name = path.filename().string();
    if (!name.empty() && IsHiddenName(name.c_str()))
        attributes |= kHidden;
    if (S_ISDIR(st.st_mode)) {
        attributes |= kDirectory;
    } else {
        attributes |= kArchive;
    }
    if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
        attributes |= kReadOnly;
    return attributes;
}

EntryType TypeOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return EntryType::File;
    if (S_ISDIR(mode))
        return EntryType::Directory;
    if (S_ISLNK(mode))
        return EntryType::Symlink;
    return EntryType::Other;
}

std::vector<DirEntry> ReadFolder(const fs::path& folder, bool withStatus) {
    const Dir dir(::opendir(folder.c_str()));
    if (dir.get() == nullptr)
        RaiseSystemError(errno, folder, FailedOn::Folder);
    const int fd = ::dirfd(dir.get());

    std::vector<DirEntry> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0)
                RaiseSystemError(errno, folder, FailedOn::Folder);
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;

        EntryType type = EntryType::Other;
        std::uint32_t attributes = IsHiddenName(name) ? std::uint32_t{kHidden} : 0u;
        bool needStatus = withStatus;
        switch (entry->d_type) {
            case DT_REG:
                type = EntryType::File;
                break;
            case DT_DIR:
                type = EntryType::Directory;
                break;
            case DT_LNK:
                type = EntryType::Symlink;
                break;
            case DT_UNKNOWN:
                needStatus = true;
                break;
            default:
                type = EntryType::Other;
                break;
        }
        if (needStatus) {
            struct stat st {};
            // An entry that vanished since the listing is left out, as a later
            // listing would not show it either.
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = TypeOfMode(st.st_mode);
            if (withStatus && !S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
                attributes |= kReadOnly;
            }
        }
        if (type == EntryType::Directory) {
            attributes |= kDirectory;
        } else if (withStatus) {
            attributes |= kArchive;
        }
        entries.push_back(DirEntry{fs::path(name), type, attributes});
    }
    // Byte order of the names: the same order on every run and every file system.
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        return a.name.native() < b.name.native();
    });
    return entries;
}

}  // namespace

bool FileExists(const fs::path& path) noexcept {
    // The path's own time stamp: a symbolic link exists even when its target does not.
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

void KillFile(const fs::path& path) noexcept {
    // unlink removes a link itself and refuses folders; errors are not reported.
    if (!path.empty())
        (void)::unlink(path.c_str());
}

namespace detail {

void RenameByLink(const fs::path& from, const fs::path& to) {
    // linkat without AT_SYMLINK_FOLLOW links the symbolic link itself. It fails with
    // EEXIST when the new name is taken, so nothing is ever replaced.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) {
        const int err = errno;
        if (err == ENOENT) {
            struct stat st {};
            if (::lstat(from.c_str(), &st) != 0)
                RaiseSystemError(ENOENT, from, FailedOn::Entry);
            RaiseSystemError(ENOENT, to.parent_path(), FailedOn::Folder);
        }
        RaiseSystemError(err, err == EEXIST ? to : from, FailedOn::Entry);
    }
    if (::unlink(from.c_str()) != 0) {
        const int err = errno;
        (void)::unlink(to.c_str());  // undo: the file keeps its old name only
        RaiseSystemError(err, from, FailedOn::Entry);
    }
}

}  // namespace detail

namespace {

// 1 = renamed, 0 = this kernel or file system cannot do it in one step, else throws.
bool RenameExclusive(const fs::path& from, const fs::path& to) {
#if defined(__linux__) && defined(SYS_renameat2)
    constexpr unsigned kNoReplace = 1;  // RENAME_NOREPLACE
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), kNoReplace) == 0) {
        return true;
    }
    const int err = errno;
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP)
        return false;
    if (err == ENOENT) {
        struct stat st {};
        if (::lstat(from.c_str(), &st) != 0)
            RaiseSystemError(ENOENT, from, FailedOn::Entry);
        RaiseSystemError(ENOENT, to.parent_path(), FailedOn::Folder);
    }
    RaiseSystemError(err, err == EEXIST ? to : from, FailedOn::Entry);
#else
    (void)from;
    (void)to;
    return false;
#endif
}

}  // namespace

void RenameNoReplace(const fs::path& from, const fs::path& to) {
    // First choice: the kernel's atomic no-replace rename (Linux renameat2). Where the
    // file system does not offer it, a hard link under the new name is just as exclusive
    // (link never replaces). Where hard links are not possible either (some file systems,
    // folders), a check right before a plain rename is the last resort: the gap between
    // the two is tiny, and the folder belongs to the user who started the run.
    if (RenameExclusive(from, to))
        return;

    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0)
        RaiseSystemError(errno, from, FailedOn::Entry);
    if (!S_ISDIR(st.st_mode)) {
        try {
            detail::RenameByLink(from, to);
            return;
        } catch (const RuntimeError& error) {
            if (error.number() != ErrorNumber::PermissionDenied &&
                error.number() != ErrorNumber::PathFileAccess) {
                throw;
            }
            // EPERM / ENOTSUP / EMLINK / EXDEV: no hard links here; try the last resort.
        }
    }
    if (::lstat(to.c_str(), &st) == 0)
        RaiseSystemError(EEXIST, to, FailedOn::Entry);
    if (::rename(from.c_str(), to.c_str()) != 0)
        RaiseSystemError(errno, from, FailedOn::Entry);
}

std::uint32_t GetAttributes(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        RaiseSystemError(errno, path, FailedOn::Entry);
    return AttributesOf(st, path);
}

void SetAttributes(const fs::path& path, std::uint32_t attributes) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        RaiseSystemError(errno, path, FailedOn::Entry);
    // A link has no permissions of its own, and its target is not ours to change.
    if (S_ISLNK(st.st_mode))
        return;
    // Hidden and system cannot be set on POSIX (hidden is part of the name).
    mode_t mode = st.st_mode & 07777;
    if ((attributes & kReadOnly) != 0) {
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    } else {
        mode |= S_IWUSR;
    }
    if (mode == (st.st_mode & 07777))
        return;
    if (::chmod(path.c_str(), mode) != 0)
        RaiseSystemError(errno, path, FailedOn::Entry);
}

std::vector<DirEntry> ListDirectory(const fs::path& folder) {
    return ReadFolder(folder, true);
}

std::vector<DirEntry> ListDirectoryTypes(const fs::path& folder) {
    return ReadFolder(folder, false);
}

fs::path ProgramFolder() {
#ifdef __linux__
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            break;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return fs::path(buffer).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
#endif
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    return ec ? fs::path(".") : here;
}

void SyncFolder(const fs::path& folder) noexcept {
    const Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        (void)::fsync(fd.get());
}

}  // namespace crds::platform

#endif  // _WIN32

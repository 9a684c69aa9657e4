/*
 * POSIX side of the per-folder entry operations. Most calls name an entry relative to the held
 * folder descriptor through the *at system calls with AT_SYMLINK_NOFOLLOW, so a link is acted on
 * as itself and a moved or replaced path above the folder changes nothing. Every look turns its
 * stat into an EntryState through StateOf, and failures go to RaiseSystemError with the folder's
 * path joined to the name. RenameInFolder tries the kernel's no-replace rename first and uses
 * detail::RenameInFolderFallback only when that is unsupported.
 */
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/folder_entries.h"
#include "platform/system_error.h"

namespace crds::platform {

namespace fs = std::filesystem;

namespace {

EntryState StateOf(const struct stat& st) {
    EntryState state;
    state.kind = KindOfMode(st.st_mode);
    state.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    state.links = static_cast<std::uint64_t>(st.st_nlink);
    // st_size is signed; a negative value becomes 0 instead of wrapping to a huge unsigned size.
    state.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    // Compared with the effective user id, the one the kernel checks when the file is touched.
    state.own = st.st_uid == ::geteuid();
    return state;
}

// True when renamed; false when this kernel or file system has no no-replace rename.
bool RenameExclusiveAt(int fd, const fs::path& from, const fs::path& to,
                       const FolderHandle& folder) {
#if defined(__linux__) && defined(SYS_renameat2)
    constexpr unsigned kNoReplace = 1;  // RENAME_NOREPLACE
    // The same descriptor on both sides keeps both names inside the held folder.
    if (::syscall(SYS_renameat2, fd, from.c_str(), fd, to.c_str(), kNoReplace) == 0)
        return true;
    const int err = errno;
    // These errors say the kernel or file system lacks the no-replace rename, not that this rename
    // failed; the caller then falls back.
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP)
        return false;
    // Any other error is final: EEXIST names the taken `to`, every other error (ENOENT, EACCES)
    // names `from`.
    RaiseSystemError(err, folder.PathOf(err == EEXIST ? to : from), FailedOn::Entry);
#else
    (void)fd;
    (void)from;
    (void)to;
    (void)folder;
    // Without renameat2 every rename goes through the fallback.
    return false;
#endif
}

}  // namespace

std::optional<EntryState> LookAt(const FolderHandle& folder, const fs::path& name) noexcept {
    struct stat st {};
    // An empty name counts as free, and so does any failed look, not only ENOENT.
    if (name.empty() || ::fstatat(folder.native(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return StateOf(st);
}

std::optional<EntryState> EntryAt(const FolderHandle& folder, const fs::path& name) {
    struct stat st {};
    if (::fstatat(folder.native(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return StateOf(st);
    const int err = errno;
    // Only ENOENT means free; EACCES on a folder that may not be searched raises, as it leaves
    // open whether the name exists.
    if (err == ENOENT)
        return std::nullopt;
    RaiseSystemError(err, folder.PathOf(name), FailedOn::Entry);
}

std::optional<EntryState> LookAtPath(const fs::path& path) noexcept {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return StateOf(st);
}

std::optional<EntryState> LookAtOpen(NativeFile file) noexcept {
    struct stat st {};
    // A negative descriptor counts as no handle.
    if (file < 0 || ::fstat(file, &st) != 0)
        return std::nullopt;
    return StateOf(st);
}

void RenameInFolder(const FolderHandle& folder, const fs::path& from, const fs::path& to) {
    if (!RenameExclusiveAt(folder.native(), from, to, folder))
        detail::RenameInFolderFallback(folder, from, to);
}

namespace detail {

void RenameInFolderFallback(const FolderHandle& folder, const fs::path& from, const fs::path& to) {
    const int fd = folder.native();
    struct stat st {};
    // The look decides the route: a non-folder takes the hard-link path, a folder goes straight to
    // the look-then-rename path.
    if (::fstatat(fd, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        RaiseSystemError(errno, folder.PathOf(from), FailedOn::Entry);
    if (!S_ISDIR(st.st_mode)) {
        // linkat without AT_SYMLINK_FOLLOW links a symbolic link itself.
        if (::linkat(fd, from.c_str(), fd, to.c_str(), 0) == 0) {
            // Both names now lead to the file, so removing the old one completes the rename.
            if (::unlinkat(fd, from.c_str(), 0) != 0) {
                const int err = errno;
                (void)::unlinkat(fd, to.c_str(), 0);  // undo: the old name only
                // The unlink's error was saved before the undo's unlinkat could overwrite errno.
                RaiseSystemError(err, folder.PathOf(from), FailedOn::Entry);
            }
            return;
        }
        // EEXIST means `to` is taken; other link failures, such as a file system without hard
        // links, fall through to the look-then-rename path.
        if (errno == EEXIST)
            RaiseSystemError(EEXIST, folder.PathOf(to), FailedOn::Entry);
    }
    // A plain renameat would replace `to`, so `to` is checked free first.
    if (::fstatat(fd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        RaiseSystemError(EEXIST, folder.PathOf(to), FailedOn::Entry);
    if (errno != ENOENT)  // a look that failed tells nothing: the name may be taken
        RaiseSystemError(errno, folder.PathOf(to), FailedOn::Entry);
    if (::renameat(fd, from.c_str(), fd, to.c_str()) != 0)
        RaiseSystemError(errno, folder.PathOf(from), FailedOn::Entry);
}

}  // namespace detail

void AddOwnerReadWrite(const FolderHandle& folder, const fs::path& name) noexcept {
    struct stat st {};
    if (::fstatat(folder.native(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode)) {
        // Only regular files are changed; links, folders and missing names are left as they are.
        return;
    }
    // All permission bits, setuid, setgid and sticky included, are kept and owner read/write
    // added: 0444 becomes 0644.
    const mode_t mode = (st.st_mode & 07777) | S_IRUSR | S_IWUSR;
    // No chmod when nothing is missing, so a file already at 0600 is not touched.
    if (mode != (st.st_mode & 07777))
        (void)::fchmodat(folder.native(), name.c_str(), mode, AT_SYMLINK_NOFOLLOW);
}

void SetArchiveAt(const FolderHandle& folder, const fs::path& name) {
    struct stat st {};
    if (::fstatat(folder.native(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        RaiseSystemError(errno, folder.PathOf(name), FailedOn::Entry);
    // A link has no permissions of its own, and its target is not ours to change.
    if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR) != 0)
        return;
    // Adds owner write alone (0444 becomes 0644); unlike AddOwnerReadWrite, a failure raises.
    const mode_t mode = (st.st_mode & 07777) | S_IWUSR;
    if (::fchmodat(folder.native(), name.c_str(), mode, AT_SYMLINK_NOFOLLOW) != 0)
        RaiseSystemError(errno, folder.PathOf(name), FailedOn::Entry);
}

// The open file goes unused: POSIX removes a name while the file is open.
void RemoveAt(const FolderHandle& folder, const fs::path& name, NativeFile) {
    if (name.empty())
        return;
    // Without AT_REMOVEDIR unlinkat never removes a folder, and that refusal raises; ENOENT means
    // the name is already free.
    if (::unlinkat(folder.native(), name.c_str(), 0) != 0 && errno != ENOENT)
        RaiseSystemError(errno, folder.PathOf(name), FailedOn::Entry);
}

std::vector<DirEntry> ListFolderAt(const FolderHandle& folder) {
    // A descriptor of its own: the stream reads from its own position and closes it.
    const int fd = ::openat(folder.native(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        RaiseSystemError(errno, folder.path(), FailedOn::Folder);
    DIR* dir = ::fdopendir(fd);
    // If fdopendir fails the descriptor is still ours and is closed here; after success closedir
    // closes it.
    if (dir == nullptr) {
        const int err = errno;
        ::close(fd);
        RaiseSystemError(err, folder.path(), FailedOn::Folder);
    }
    std::vector<DirEntry> entries;
    int err = 0;
    for (;;) {
        // A null from readdir means end or error alike, so errno is cleared first and only a
        // non-zero errno after null counts as an error.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            err = errno;
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        EntryKind type = KindOfDirentType(entry->d_type);
        // When KindOfDirentType answers Missing, the listing carried no usable type and fstatat on
        // the same descriptor supplies it.
        if (type == EntryKind::Missing) {
            struct stat st {};
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;  // gone since the listing
            type = KindOfMode(st.st_mode);
        }
        // Names starting with a dot get kHidden (".cache" does), and folders get kDirectory, as
        // Windows attributes would show them.
        std::uint32_t attributes = name[0] == '.' ? std::uint32_t{kHidden} : 0u;
        if (type == EntryKind::Directory)
            attributes |= kDirectory;
        entries.push_back(DirEntry{fs::path(name), type, attributes});
    }
    ::closedir(dir);
    // A read error raises only after closedir, so the stream is closed either way and the entries
    // gathered so far are dropped.
    if (err != 0)
        RaiseSystemError(err, folder.path(), FailedOn::Folder);
    // readdir order depends on the file system; sorting raw bytes puts "B" before "a".
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        return a.name.native() < b.name.native();
    });
    return entries;
}

void SyncFolder(const FolderHandle& folder) noexcept {
    (void)::fsync(folder.native());
}

void FlushFolder(const FolderHandle& folder) {
    struct stat st {};
    // xfs answers a folder's flush with success once it has been shut down (by an I/O
    // error) and has dropped what was to be written; the folder can no longer be
    // looked at then, so a look after the flush tells.
    if (::fsync(folder.native()) == 0 && ::fstat(folder.native(), &st) == 0)
        return;
    // errno comes from whichever of fsync or fstat failed.
    const int err = errno;
    // EBADF: a folder held only as a place (O_PATH); the others: no flush offered here.
    if (err == EBADF || err == EINVAL || err == ENOTSUP || err == EROFS)
        return;
    RaiseSystemError(err, folder.path(), FailedOn::Folder);
}

}  // namespace crds::platform

#endif  // _WIN32

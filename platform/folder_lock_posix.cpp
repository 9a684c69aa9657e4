// flock on the file's own descriptor: the kernel drops it with the last descriptor, so
// a killed process holds nothing.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "platform/folder_entries.h"
#include "platform/folder_lock.h"
#include "platform/system_error.h"

namespace crds::platform {

namespace {

std::string Failure(int err, const FolderHandle& folder, const std::filesystem::path& name) {
    return SystemErrorText(err) + ": " + folder.PathOf(name).string();
}

// Locks `fd` (which it closes unless Locked).
FolderLock::Result Lock(int fd, std::string& error, const FolderHandle& folder,
                        const std::filesystem::path& name) {
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting; an interrupted
    // call is retried.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EINTR)
            continue;
        ::close(fd);
        // Busy leaves `error` empty; only other failures fill it.
        if (err == EWOULDBLOCK)
            return FolderLock::Result::Busy;
        error = Failure(err, folder, name);
        return FolderLock::Result::Failed;
    }
    return FolderLock::Result::Locked;
}

}  // namespace

FolderLock::Result FolderLock::Create(const FolderHandle& folder, const std::filesystem::path& name,
                                      std::string_view content, std::optional<FolderLock>& lock,
                                      std::string& error) {
    // O_EXCL with O_NOFOLLOW refuses any existing name, a link included, so the file is always
    // new; 0600 is before the umask.
    const int fd = ::openat(folder.native(), name.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = Failure(errno, folder, name);
        return Result::Failed;
    }
    // Busy from Lock is reported as Failed with its own text, since Create answers only Locked or
    // Failed.
    if (Lock(fd, error, folder, name) != Result::Locked) {
        if (error.empty())
            error = "locked by another process: " + folder.PathOf(name).string();
        return Result::Failed;
    }
    // From here the lock owns the descriptor, so reset() below closes it; the created file stays
    // in the folder.
    lock.emplace(FolderLock(fd));
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as EIO, so the loop cannot spin.
        if (n <= 0) {
            error = Failure(n < 0 ? errno : EIO, folder, name);
            lock.reset();
            return Result::Failed;
        }
        done += static_cast<std::size_t>(n);
    }
    return Result::Locked;
}

FolderLock::Result FolderLock::TryLock(const FolderHandle& folder,
                                       const std::filesystem::path& name,
                                       std::optional<FolderLock>& lock, std::string& error) {
    // Non-blocking: a FIFO under the name must not hold the run up.
    const int fd = ::openat(folder.native(), name.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = Failure(errno, folder, name);
        return Result::Failed;
    }
    struct stat st {};
    // Checked on the opened descriptor, so the file judged is the very one opened: a regular file
    // owned by the effective user.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        error = "not a file of this user: " + folder.PathOf(name).string();
        return Result::Failed;
    }
    // Lock closes the descriptor unless it answers Locked.
    const Result result = Lock(fd, error, folder, name);
    if (result == Result::Locked)
        lock.emplace(FolderLock(fd));
    return result;
}

std::string FolderLock::Read(std::size_t most) const {
    std::string text(most, '\0');
    std::size_t done = 0;
    while (handle_ >= 0 && done < most) {
        // pread at offset `done` reads from the start whatever position Create's writes left; a
        // released lock reads nothing.
        const ssize_t n = ::pread(static_cast<int>(handle_), text.data() + done, most - done,
                                  static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // Trimmed to what was read: most 64 on a 10-byte file gives 10.
    text.resize(done);
    return text;
}

std::string FolderLock::Rename(const FolderHandle& folder, const std::filesystem::path& from,
                               const std::filesystem::path& to) const {
    // On POSIX the held descriptor plays no part; the rename goes by name, and a raised error
    // becomes the returned text.
    try {
        RenameInFolder(folder, from, to);
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

std::string FolderLock::Flush() const {
    // A released lock has nothing to flush and reports success.
    if (handle_ < 0 || ::fsync(static_cast<int>(handle_)) == 0)
        return {};
    return SystemErrorText(errno);
}

void FolderLock::Release() noexcept {
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
    // Set to -1 either way, so a second Release or the destructor closes nothing twice.
    handle_ = -1;
}

}  // namespace crds::platform

#endif  // _WIN32

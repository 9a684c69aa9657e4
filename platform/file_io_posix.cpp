// The real file layer on POSIX systems. The path is looked at with lstat first, so
// that a link, folder or special file is refused without being opened at all; the
// open itself uses O_NOFOLLOW and O_NONBLOCK and checks the opened file again with
// fstat, so a file swapped in between is refused too and a FIFO never blocks.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/file_io.h"
#include "platform/runtime_error.h"
#include "platform/system_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

// pread and pwrite move at most about 2 GiB per call on Linux.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

[[noreturn]] void RaiseNotRegular(EntryKind kind, const fs::path& path) {
    throw RuntimeError(ErrorNumber::PathFileAccess, DescribeNotRegular(kind, path));
}

class PosixFile final : public OpenFile {
public:
    PosixFile(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}
    ~PosixFile() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    std::uint64_t Size() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            RaiseSystemError(errno, path_, FailedOn::Content);
        return static_cast<std::uint64_t>(st.st_size);
    }

    std::size_t Read(std::uint64_t offset, std::uint8_t* data, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t got = ::pread(fd_, data + done, std::min(count - done, kMaxTransfer),
                                        static_cast<off_t>(offset + done));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                RaiseSystemError(errno, path_, FailedOn::Content);
            }
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

    void Write(std::uint64_t offset, const std::uint8_t* data, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t put = ::pwrite(fd_, data + done, std::min(count - done, kMaxTransfer),
                                         static_cast<off_t>(offset + done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                RaiseSystemError(errno, path_, FailedOn::Content);
            }
            if (put == 0)
                RaiseSystemError(EIO, path_, FailedOn::Content);
            done += static_cast<std::size_t>(put);
        }
    }

    void Flush() override {
        // The data and the length are what must survive; the time stamps need not,
        // so the cheaper fdatasync does where the system has it.
#if defined(__linux__)
        const int result = ::fdatasync(fd_);
#else
        const int result = ::fsync(fd_);
#endif
        if (result != 0)
            RaiseSystemError(errno, path_, FailedOn::Content);
    }

    void StartWriteback(std::uint64_t offset, std::uint64_t count) override {
#if defined(__linux__)
        ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(count),
                          SYNC_FILE_RANGE_WRITE);
#else
        (void)offset;
        (void)count;
#endif
    }

    void Truncate(std::uint64_t length) override {
        int result;
        do {
            result = ::ftruncate(fd_, static_cast<off_t>(length));
        } while (result != 0 && errno == EINTR);
        if (result != 0)
            RaiseSystemError(errno, path_, FailedOn::Content);
    }

    void Close() override {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR)
            RaiseSystemError(errno, path_, FailedOn::Content);
    }

    NativeFile Native() override {
        return fd_;
    }

private:
    int fd_;
    fs::path path_;
};

// `name` is looked up in the folder `at` (AT_FDCWD: the path as it is); `path` is what
// messages name.
std::unique_ptr<OpenFile> OpenRegular(int at, const char* name, const fs::path& path, int flags) {
    struct stat st {};
    if (::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
        RaiseNotRegular(KindOfMode(st.st_mode), path);
    int fd;
    do {
        fd = ::openat(at, name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        // With O_NOFOLLOW, ELOOP (or ENXIO for a FIFO without a reader) means that
        // something other than a regular file took the path since the look above.
        if ((err == ELOOP || err == ENXIO || err == ENODEV) &&
            ::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
            RaiseNotRegular(KindOfMode(st.st_mode), path);
        }
        // Creating a file, ENOENT can only mean that its folder is missing.
        RaiseSystemError((flags & O_CREAT) != 0 && err == ENOENT ? ENOTDIR : err, path,
                         FailedOn::Content);
    }
    auto file = std::make_unique<PosixFile>(fd, path);
    if (::fstat(fd, &st) != 0)
        RaiseSystemError(errno, path, FailedOn::Content);
    if (!S_ISREG(st.st_mode))
        RaiseNotRegular(KindOfMode(st.st_mode), path);
    // Regular files ignore O_NONBLOCK; clear it all the same, it served the open only.
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return file;
}

class PosixFileLayer final : public FileLayer {
public:
    EntryInfo Inspect(const fs::path& path) noexcept override {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            return {};
        EntryInfo info;
        info.kind = KindOfMode(st.st_mode);
        if (info.kind == EntryKind::Regular)
            info.size = static_cast<std::uint64_t>(st.st_size);
        return info;
    }

    std::unique_ptr<OpenFile> OpenRead(const fs::path& path) override {
        return OpenRegular(AT_FDCWD, path.c_str(), path, O_RDONLY);
    }

    std::unique_ptr<OpenFile> OpenWrite(const fs::path& path) override {
        return OpenRegular(AT_FDCWD, path.c_str(), path, O_WRONLY | O_CREAT);
    }

    std::unique_ptr<OpenFile> OpenUpdate(const FolderHandle& folder,
                                         const fs::path& name) override {
        return OpenRegular(folder.native(), name.c_str(), folder.PathOf(name), O_RDWR);
    }
};

}  // namespace

std::shared_ptr<FileLayer> RealFileLayer() {
    static const auto layer = std::make_shared<PosixFileLayer>();
    return layer;
}

bool HoldForRewrite(NativeFile file) noexcept {
    if (file < 0)
        return true;
    int result;
    do {
        result = ::flock(file, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0 || errno != EWOULDBLOCK;
}

std::unique_ptr<OpenFile> CreateNewFile(const fs::path& path) {
    // O_EXCL fails on any name that stands, a dangling link included.
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                    0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        RaiseSystemError(errno, path, FailedOn::Content);
    return std::make_unique<PosixFile>(fd, path);
}

}  // namespace crds

#endif  // _WIN32

// Fill files on POSIX. On Linux the bytes are sent to the disk while the file grows
// (sync_file_range) and dropped from the page cache once they are there, so that a
// fill of hundreds of gigabytes neither crowds other programs out of memory nor
// leaves it all to the final flush.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_system_place.h"
#include "platform/fill_target.h"
#include "platform/runtime_error.h"
#include "platform/system_error.h"

namespace crds::platform {

namespace fs = std::filesystem;

namespace {

WriteResult Refused(std::size_t written, int err, const fs::path& path) {
    WriteResult result;
    result.written = written;
    switch (err) {
        case ENOSPC:
            result.stop = WriteStop::NoSpace;
            break;
#ifdef EDQUOT
        case EDQUOT:
            result.stop = WriteStop::Quota;
            break;
#endif
        case EFBIG:
            result.stop = WriteStop::FileTooLarge;
            break;
        default:
            result.stop = WriteStop::Failed;
            break;
    }
    result.error = SystemErrorText(err) + ": " + path.string();
    return result;
}

class PosixFillFile final : public FillFile {
public:
    PosixFillFile(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}
    ~PosixFillFile() override { ::close(fd_); }
    PosixFillFile(const PosixFillFile&) = delete;
    PosixFillFile& operator=(const PosixFillFile&) = delete;

    WriteResult Write(std::span<const std::uint8_t> bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return Refused(done, errno, path_);
            if (n == 0)
                return Refused(done, ENOSPC, path_);
            done += static_cast<std::size_t>(n);
        }
        size_ += done;
        StreamToDisk();
        return WriteResult{done, WriteStop::None, {}};
    }

    WriteResult Flush() override {
        while (::fsync(fd_) != 0) {
            if (errno != EINTR)
                return Refused(0, errno, path_);
        }
        // On the disk now: the cached copy serves nobody.
        (void)::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
        return {};
    }

private:
    // Starts the disk write of every full window written since the last call, and
    // waits for the window before it, which the disk has had time to take.
    void StreamToDisk() {
#ifdef __linux__
        constexpr off_t kWindow = off_t{32} << 20;
        while (static_cast<off_t>(size_) - started_ >= kWindow) {
            (void)::sync_file_range(fd_, started_, kWindow, SYNC_FILE_RANGE_WRITE);
            if (started_ >= kWindow) {
                const off_t previous = started_ - kWindow;
                (void)::sync_file_range(fd_, previous, kWindow,
                                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                            SYNC_FILE_RANGE_WAIT_AFTER);
                (void)::posix_fadvise(fd_, previous, kWindow, POSIX_FADV_DONTNEED);
            }
            started_ += kWindow;
        }
#endif
    }

    int fd_;
    fs::path path_;
    std::uint64_t size_ = 0;
    off_t started_ = 0;  // bytes before this have been sent to the disk
};

bool HasRootReserve(const std::string& type) {
    return type.rfind("ext", 0) == 0;  // ext2, ext3, ext4 keep blocks for root
}

class PosixFillTarget final : public FillTarget {
public:
    SpaceFigures Space(const FolderHandle& folder) override {
        struct statvfs figures {};
        if (::fstatvfs(folder.native(), &figures) != 0) {
            throw RuntimeError(ErrorNumber::PathFileAccess,
                               std::string("Cannot read the free space: ") +
                                   SystemErrorText(errno) + ": " + folder.path().string());
        }
        SpaceFigures space;
        const std::uint64_t unit = figures.f_frsize != 0 ? figures.f_frsize : figures.f_bsize;
        space.blockSize = unit;
        space.fileSystem = FileSystemOf(folder).type;
        space.availableBytes = std::uint64_t{figures.f_bavail} * unit;
        // Other file systems also tell free from available apart, for their own use
        // (btrfs), and nobody reaches that difference by writing files.
        if (HasRootReserve(space.fileSystem) && figures.f_bfree > figures.f_bavail) {
            const std::uint64_t reserve = std::uint64_t{figures.f_bfree - figures.f_bavail} * unit;
            if (::geteuid() == 0)
                space.availableBytes += reserve;
            else
                space.reservedBytes = reserve;
        }
        return space;
    }

    std::unique_ptr<FillFile> Create(const FolderHandle& folder, const fs::path& name,
                                     WriteResult& failure) override {
        const fs::path file = folder.PathOf(name);
        const int fd = ::openat(folder.native(), name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            failure = Refused(0, errno, file);
            return nullptr;
        }
        return std::make_unique<PosixFillFile>(fd, file);
    }
};

}  // namespace

FillTarget& SystemFillTarget() {
    static PosixFillTarget target;
    return target;
}

}  // namespace crds::platform

#endif  // _WIN32

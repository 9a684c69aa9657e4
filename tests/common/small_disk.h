#pragma once
// A disk of a few megabytes for free-space wipes, so that a test never fills the
// machine's own. Fill files are real files (so that what is left behind can be seen,
// with the first bytes of every chunk in them), but the room they may take is counted
// here, and the disk refuses writes as a full file system would: a partial write, then
// "No space left" (or a quota, a file size limit, an I/O error, a failing flush).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/fill_target.h"
#include "platform/runtime_error.h"

namespace crds::test {

inline constexpr std::size_t kBlock = 4096;
inline constexpr std::size_t kMiB = std::size_t{1} << 20;

class SmallDisk final : public platform::FillTarget {
public:
    using WriteResult = platform::WriteResult;
    using WriteStop = platform::WriteStop;

    std::uint64_t capacity = 3 * kMiB + 5 * kBlock;
    std::uint64_t reserved = 0;
    WriteStop whenFull = WriteStop::NoSpace;  // or Quota
    std::uint64_t fileLimit = 0;              // FileTooLarge above this size (0: none)
    std::uint64_t failAt = 0;                 // an I/O error once this much was taken
    bool flushFails = false;
    // The folder flush with this number (1 the first) fails as a disk's I/O error does.
    int folderFlushFails = 0;
    int folderFlushes = 0;
    // Returned by the next Space() calls after the first, in turn (a file system that
    // finds room again after a flush).
    std::vector<std::uint64_t> roomFound;

    std::uint64_t used = 0;
    std::vector<std::size_t> writeSizes;  // as asked for
    std::vector<std::filesystem::path> created;
    std::set<std::filesystem::path> flushed;
    std::set<std::string> chunkStarts;  // the first 16 bytes of every chunk
    bool allZero = true;
    // Called before every write, e.g. to act while the fill runs.
    std::function<void()> onWrite;

    platform::SpaceFigures Space(const FolderHandle&) override {
        platform::SpaceFigures space;
        space.blockSize = kBlock;
        space.availableBytes = capacity - used;
        if (spaceCalls_++ > 0 && !roomFound.empty()) {
            capacity += roomFound.front();
            space.availableBytes = capacity - used;
            roomFound.erase(roomFound.begin());
        }
        space.reservedBytes = reserved;
        space.fileSystem = "smalldisk";
        return space;
    }

    // The file is made in the folder held open, as the system's fill target makes it.
    std::unique_ptr<platform::FillFile> Create(const FolderHandle& folder,
                                               const std::filesystem::path& name,
                                               WriteResult& failure) override {
        const std::filesystem::path file = folder.PathOf(name);
        if (used >= capacity) {
            failure = {0, whenFull, "No space left on device: " + file.string()};
            return nullptr;
        }
        const int fd = ::openat(folder.native(), name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            failure = {0, WriteStop::Failed, "cannot create: " + file.string()};
            return nullptr;
        }
        created.push_back(file);
        return std::make_unique<File>(*this, file, fd);
    }

    void FlushFolder(const FolderHandle& folder) override {
        if (++folderFlushes == folderFlushFails)
            throw RuntimeError(ErrorNumber::PathFileAccess,
                               "Input/output error: " + folder.path().string());
        platform::FillTarget::FlushFolder(folder);
    }

private:
    class File final : public platform::FillFile {
    public:
        File(SmallDisk& disk, std::filesystem::path path, int fd)
            : disk_(disk), path_(std::move(path)), fd_(fd) {}
        ~File() override { ::close(fd_); }
        File(const File&) = delete;
        File& operator=(const File&) = delete;

        WriteResult Write(std::span<const std::uint8_t> bytes) override {
            if (disk_.onWrite)
                disk_.onWrite();
            disk_.writeSizes.push_back(bytes.size());
            disk_.chunkStarts.insert(std::string(
                bytes.begin(), bytes.begin() + std::min<std::size_t>(16, bytes.size())));
            disk_.allZero = disk_.allZero && std::all_of(bytes.begin(), bytes.end(),
                                                         [](std::uint8_t b) { return b == 0; });
            std::uint64_t room = disk_.capacity - disk_.used;
            WriteStop stop = disk_.whenFull;
            if (disk_.fileLimit != 0 && disk_.fileLimit - size_ < room) {
                room = disk_.fileLimit - size_;
                stop = WriteStop::FileTooLarge;
            }
            if (disk_.failAt != 0 && disk_.failAt - std::min(disk_.failAt, disk_.used) < room) {
                room = disk_.failAt - std::min(disk_.failAt, disk_.used);
                stop = WriteStop::Failed;
            }
            const std::size_t taken =
                static_cast<std::size_t>(std::min<std::uint64_t>(room, bytes.size()));
            // Only a little of each chunk goes to the real file: the test needs the file,
            // not its size.
            if (::write(fd_, bytes.data(), std::min<std::size_t>(taken, 16)) < 0)
                return {0, WriteStop::Failed, "write failed: " + path_.string()};
            disk_.used += taken;
            size_ += taken;
            if (taken == bytes.size())
                return {taken, WriteStop::None, {}};
            return {taken, stop, "refused: " + path_.string()};
        }

        WriteResult Flush() override {
            if (disk_.flushFails)
                return {0, WriteStop::Failed, "Input/output error: " + path_.string()};
            disk_.flushed.insert(path_);
            return {};
        }

    private:
        SmallDisk& disk_;
        std::filesystem::path path_;
        int fd_;
        std::uint64_t size_ = 0;
    };

    int spaceCalls_ = 0;
};

}  // namespace crds::test

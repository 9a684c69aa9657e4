#include "files/wipe/free_space_wipe.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <system_error>

#include "files/wipe/byte_size_text.h"
#include "files/wipe/leftover_fill_folders.h"
#include "platform/file_system_place.h"
#include "platform/fill_target.h"
#include "platform/folder_entries.h"
#include "platform/folder_handle.h"
#include "platform/folder_lock.h"
#include "platform/path_text.h"
#include "platform/private_folder.h"
#include "platform/random_fill.h"
#include "platform/runtime_error.h"

namespace crds {

namespace fs = std::filesystem;
using platform::WriteResult;
using platform::WriteStop;

namespace {

using Clock = std::chrono::steady_clock;

// After the fill has been flushed, a file system may find room it had held back for
// writes under way (btrfs does); the fill goes on while a round still gains space.
constexpr int kMaxRounds = 3;

std::string FillFileName(unsigned index) {
    char name[32];
    std::snprintf(name, sizeof name, "%.*s%06u", static_cast<int>(kFillFilePrefix.size()),
                  kFillFilePrefix.data(), index);
    return name;
}

// A working folder's name nobody can take beforehand: the prefix and 128 random bits.
std::string RandomFolderName() {
    std::array<std::uint8_t, 16> bytes{};
    FillRandom(bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name(kWipeFolderPrefix);
    for (const std::uint8_t byte : bytes) {
        name += kHex[byte >> 4];
        name += kHex[byte & 15];
    }
    return name;
}

// The working folder, made, checked and marked at once, and held open; removed with its
// fill when the run ends, however it ends.
class WorkFolder {
public:
    WorkFolder(std::shared_ptr<const FolderHandle> place, platform::FillTarget& target)
        : place_(std::move(place)) {
        // Between making the folder and opening it, a user who may write to the place can
        // put something else under its name: that is neither used nor removed, and the
        // next name is tried.
        constexpr int kAttempts = 16;
        std::string why;
        for (int attempt = 0; attempt < kAttempts && !folder_; ++attempt) {
            name_ = RandomFolderName();
            if (!platform::MakePrivateFolder(*place_, name_)) {
                why = "the name was taken: " + PathUtf8(place_->PathOf(name_));
                continue;
            }
            try {
                auto folder = place_->OpenChild(name_, place_->PathOf(name_));
                why = platform::NotPrivate(*folder, *place_);
                if (why.empty())
                    folder_ = std::move(folder);
                else
                    why = PathUtf8(place_->PathOf(name_)) + " was replaced: " + why;
            } catch (const RuntimeError& error) {
                why = error.description();
            }
        }
        if (!folder_) {
            throw RuntimeError(ErrorNumber::PathFileAccess,
                               "Cannot make the working folder: " + why);
        }
        std::string error;
        if (platform::FolderLock::Create(*folder_, kWipeMarkerName, kWipeMarkerText, lock_,
                                         error) != platform::FolderLock::Result::Locked) {
            RemoveOnFailure();
            throw RuntimeError(ErrorNumber::PathFileAccess,
                               "Cannot mark the working folder: " + error);
        }
        // A disk that does not take the new folder will not take the fill either.
        try {
            target.FlushFolder(*place_);
        } catch (const RuntimeError&) {
            RemoveOnFailure();  // no destructor runs for a constructor that raises
            throw;
        }
    }
    ~WorkFolder() {
        if (folder_)
            RemoveOnFailure();
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const FolderHandle& handle() const { return *folder_; }
    // Where the folder is now, wherever somebody moved it.
    fs::path path() const {
        return folder_ ? platform::CurrentPath(*place_, name_, *folder_) : fs::path();
    }

    // Removes the fill, the marker and the folder; what could not be removed, a line each.
    std::vector<std::string> Remove(std::size_t* filesRemoved = nullptr) {
        return RemoveFillFolder(*place_, name_, folder_, lock_ ? &*lock_ : nullptr, filesRemoved);
    }

private:
    // The run is failing already, and what raised says why: the removal is flushed all
    // the same, its own failures aside.
    void RemoveOnFailure() {
        (void)Remove();
        platform::SyncFolder(*place_);
    }

    std::shared_ptr<const FolderHandle> place_;
    fs::path name_;
    std::shared_ptr<const FolderHandle> folder_;
    std::optional<platform::FolderLock> lock_;
};

// The fill itself: one open file at a time, flushed and closed before the next.
class Fill {
public:
    Fill(platform::FillTarget& target, const FolderHandle& workFolder,
         const FreeSpaceWipeOptions& options, std::uint64_t blockSize)
        : target_(target),
          workFolder_(workFolder),
          largestFile_(std::max<std::uint64_t>(options.largestFile, 1)),
          block_(static_cast<std::size_t>(std::clamp<std::uint64_t>(
              blockSize, 512, std::max<std::size_t>(options.largestChunk, 512)))),
          largest_(std::max(options.largestChunk / block_, std::size_t{1}) * block_),
          buffer_(largest_) {}

    // Writes until the file system refuses a block-sized chunk, a stop is asked for or
    // something fails; the open file is flushed and closed either way.
    void Round(const std::function<bool()>& stopRequested,
               const std::function<void(std::uint64_t)>& wrote) {
        std::size_t chunk = largest_;
        for (;;) {
            if (stopRequested && stopRequested()) {
                stopped_ = true;
                break;
            }
            if (!file_ && !Open())
                break;
            const std::size_t size =
                static_cast<std::size_t>(std::min<std::uint64_t>(chunk, largestFile_ - inFile_));
            const std::span<std::uint8_t> bytes(buffer_.data(), size);
            try {
                FillRandom(bytes);
            } catch (const RuntimeError& error) {
                failure_ = error.description();
                break;
            }
            const WriteResult result = file_->Write(bytes);
            written_ += result.written;
            inFile_ += result.written;
            if (wrote)
                wrote(written_);
            if (result.stop == WriteStop::None) {
                if (inFile_ >= largestFile_ && !Close())
                    break;
                continue;
            }
            // A limit on the size of files: the next file goes on, unless the limit is
            // so small that files of less than a block would have to fill the disk.
            if (result.stop == WriteStop::FileTooLarge && inFile_ >= block_) {
                if (!Close())
                    break;
                continue;
            }
            if (result.stop == WriteStop::NoSpace || result.stop == WriteStop::Quota) {
                if (chunk > block_) {
                    chunk = std::max(block_, chunk / 2 / block_ * block_);
                    continue;
                }
                end_ = result.stop;
                break;
            }
            failure_ = result.error;
            break;
        }
        Close();
    }

    std::uint64_t written() const { return written_; }
    std::size_t filesMade() const { return made_; }
    bool stopped() const { return stopped_; }
    WriteStop end() const { return end_; }  // NoSpace or Quota once the end was reached
    const std::string& failure() const { return failure_; }
    std::size_t blockSize() const { return block_; }

private:
    bool Open() {
        WriteResult failure;
        file_ = target_.Create(workFolder_, FillFileName(++count_), failure);
        inFile_ = 0;
        if (file_) {
            ++made_;
            return true;
        }
        // No room left even for one more file: that too is the end.
        if (failure.stop == WriteStop::NoSpace || failure.stop == WriteStop::Quota)
            end_ = failure.stop;
        else
            failure_ = failure.error;
        return false;
    }

    bool Close() {
        if (!file_)
            return true;
        const WriteResult flushed = file_->Flush();
        file_.reset();
        if (flushed.stop == WriteStop::None)
            return true;
        // What the file held may not have reached the disk.
        written_ -= std::min(written_, inFile_);
        failure_ = "the fill could not be flushed: " + flushed.error;
        return false;
    }

    platform::FillTarget& target_;
    const FolderHandle& workFolder_;
    std::uint64_t largestFile_;
    std::size_t block_;
    std::size_t largest_;
    std::vector<std::uint8_t> buffer_;
    std::unique_ptr<platform::FillFile> file_;
    unsigned count_ = 0;
    std::size_t made_ = 0;
    std::uint64_t inFile_ = 0;
    std::uint64_t written_ = 0;
    bool stopped_ = false;
    WriteStop end_ = WriteStop::None;
    std::string failure_;
};

std::filesystem::path MountPointOf(const FolderHandle& folder) {
    try {
        return platform::FileSystemOf(folder).mountPoint;
    } catch (const RuntimeError&) {
        return {};  // the summary names the folder instead
    }
}

void Unreached(FreeSpaceWipeResult& result, const Fill& fill, const platform::SpaceFigures& space) {
    const std::uint64_t left =
        result.expectedBytes > fill.written() ? result.expectedBytes - fill.written() : 0;
    if (fill.stopped()) {
        result.unreached.push_back("stopped before the end: about " + ByteSizeText(left) +
                                   " of free space was not overwritten");
    } else if (!fill.failure().empty()) {
        result.unreached.push_back("the fill ended early (" + fill.failure() + "): about " +
                                   ByteSizeText(left) + " of free space was not overwritten");
    } else if (fill.end() == WriteStop::Quota) {
        result.unreached.push_back(
            "the fill reached your disk quota: the free space beyond it (about " +
            ByteSizeText(left) + ") was not overwritten");
    }
    if (space.reservedBytes > 0) {
        result.unreached.push_back(ByteSizeText(space.reservedBytes) +
                                   " kept free for the administrator was not overwritten "
                                   "(run as root to reach it)");
    }
}

}  // namespace

FreeSpaceWipeResult WipeFreeSpace(const fs::path& folder, const FreeSpaceWipeHooks& hooks,
                                  const FreeSpaceWipeOptions& options) {
    const auto start = Clock::now();
    FreeSpaceWipeResult result;
    result.folder = folder;
    platform::FillTarget& target =
        options.target != nullptr ? *options.target : platform::SystemFillTarget();
    try {
        std::error_code error;
        if (!fs::is_directory(folder, error)) {
            result.errors.push_back(
                (fs::exists(folder, error) ? "Not a folder: " : "Folder not found: ") +
                PathUtf8(folder));
            result.elapsed = Clock::now() - start;
            return result;
        }
        // The folder given, held from here on: what the run makes and removes is found in
        // it, whatever its path leads to meanwhile.
        const std::shared_ptr<const FolderHandle> place = FolderHandle::Open(folder);
        const LeftoverCleanup leftovers = RemoveLeftoverFillFolders(*place, hooks.leftoverRemoved);
        result.leftoversRemoved = leftovers.removed;
        for (const auto& kept : leftovers.kept)
            result.unreached.push_back(kept + "; the space it holds was not overwritten now");
        if (!leftovers.searchFailed.empty())
            result.errors.push_back(leftovers.searchFailed);
        if (!leftovers.runningWipe.empty()) {
            result.errors.push_back("another free-space wipe is running here (" +
                                    PathUtf8(leftovers.runningWipe) + ")");
            result.elapsed = Clock::now() - start;
            return result;
        }
        // The file system filled is the working folder's own, as its handle shows it.
        WorkFolder work(place, target);
        result.workFolder = work.path();
        const platform::SpaceFigures space = target.Space(work.handle());
        result.fileSystem = space.fileSystem;
        result.mountPoint = MountPointOf(work.handle());
        result.expectedBytes = space.availableBytes;
        Fill fill(target, work.handle(), options, space.blockSize);
        const auto progress = [&](std::uint64_t written) {
            if (hooks.progress)
                hooks.progress(WipeProgress{written, result.expectedBytes, Clock::now() - start});
        };
        std::uint64_t before = 0;
        for (int round = 0; round < kMaxRounds; ++round) {
            fill.Round(hooks.stopRequested, progress);
            if (fill.end() != WriteStop::NoSpace || fill.written() == before)
                break;
            // Room found again after the flush: at least a few blocks, or it is noise.
            if (target.Space(work.handle()).availableBytes < 16 * std::uint64_t{fill.blockSize()})
                break;
            before = fill.written();
        }
        result.bytesWritten = fill.written();
        result.filesMade = fill.filesMade();
        Unreached(result, fill, space);

        result.workFolder = work.path();
        const auto failures = work.Remove(&result.filesRemoved);
        if (!failures.empty()) {
            result.cleanUpFailed = true;
            result.errors.insert(result.errors.end(), failures.begin(), failures.end());
        }
        // Until the removal reaches the disk, a power cut can bring the full disk back.
        bool flushed = true;
        try {
            target.FlushFolder(*place);
        } catch (const RuntimeError& failure) {
            flushed = false;
            result.errors.push_back("the removal of the fill may not have reached the disk: " +
                                    failure.description());
        }
        if (result.cleanUpFailed || !flushed)
            result.status = WipeStatus::Failed;
        else if (fill.stopped())
            result.status = WipeStatus::Stopped;
        else if (!result.unreached.empty())
            result.status = WipeStatus::Incomplete;
        else
            result.status = WipeStatus::Filled;
    } catch (const RuntimeError& error) {
        result.errors.push_back(error.description());
        result.status = WipeStatus::Failed;
    } catch (const std::bad_alloc&) {
        result.errors.push_back(kOutOfMemoryText);
        result.status = WipeStatus::Failed;
    }
    result.elapsed = Clock::now() - start;
    return result;
}

}  // namespace crds

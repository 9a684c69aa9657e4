#pragma once
// A file rewritten in place so that a kill or a power cut at any moment leaves either
// the file as it was or a whole recovery copy beside it (recovery_copy.h), from which
// the next run finishes or rolls back what was interrupted. The steps, in this order:
// the room for the copy is checked; the file is opened for writing; the copy is created
// and written; Seal flushes the copy, closes it and flushes its folder; only then is
// the file rewritten in place (WriteInPlace, which flushes it); Done removes the copy
// and flushes the folder.
//
// Until Seal, a cancel or a failure removes the copy again: the file was not touched.
// After it, a failure keeps the copy, and the message says where it is.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/recovery_copy.h"
#include "platform/file_io.h"
#include "platform/folder_handle.h"

namespace crds {

class InPlaceRun {
public:
    // The regular file `target` (already looked at) and its folder; raises when either
    // is gone.
    InPlaceRun(FileLayer& files, const std::filesystem::path& target, RecoveryDirection direction);
    // Removes a copy that was not sealed, or one the caller gave up (Abandon).
    ~InPlaceRun();
    InPlaceRun(const InPlaceRun&) = delete;
    InPlaceRun& operator=(const InPlaceRun&) = delete;

    // Raises "Not enough free space for a safe copy (needs ...)" naming the file when
    // its file system has less than `more` bytes left for this user; `needed` is what
    // the whole run takes (`more` by default), which the message names.
    void RequireRoom(std::uint64_t more, std::uint64_t needed = 0);
    // The file, opened for writing in place (before the copy exists, so that a file
    // that may not be written is refused with nothing made).
    OpenFile& OpenTarget();
    OpenFile& Target() { return *target_; }
    // Creates the copy beside the file, its head written.
    RecoveryWriter& StartCopy();
    RecoveryWriter& Copy() { return *copy_; }
    void Seal();
    bool Sealed() const { return sealed_; }
    void Done();
    // The file is as it was again: the copy is of no more use, even sealed.
    void Abandon() { abandoned_ = true; }

    // Called from a catch block: raises the failure in flight as the user should see
    // it. Before Seal the copy is removed, and a disk that filled up while it was
    // written becomes the refusal for want of room; after Seal the message adds where
    // the whole copy is kept and that the next run finishes from it.
    [[noreturn]] void Raise();

    const std::filesystem::path& CopyPath() const { return copyPath_; }

private:
    void Discard() noexcept;

    FileLayer& files_;
    std::filesystem::path target_path_;
    std::shared_ptr<const FolderHandle> folder_;
    std::filesystem::path copyName_;
    std::filesystem::path copyPath_;
    RecoveryHead head_;
    std::uint64_t needed_ = 0;
    std::unique_ptr<OpenFile> target_;
    std::unique_ptr<RecoveryWriter> copy_;
    bool started_ = false;
    bool sealed_ = false;
    bool done_ = false;
    bool abandoned_ = false;
};

// "Another run is rewriting the file: PATH", for a file another run holds (HoldForRewrite).
[[noreturn]] void RaiseRewrittenElsewhere(const std::filesystem::path& path);

// "Not enough free space for a safe copy (needs 1.5 MiB): PATH"
std::string DescribeNoRoom(std::uint64_t needed, const std::filesystem::path& path);

}  // namespace crds

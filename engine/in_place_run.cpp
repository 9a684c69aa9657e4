/*
 * Carries out one rewrite in place through the steps the header lists, and tracks how far it got
 * with four flags: started_ once the copy file exists, sealed_ after Seal, done_ after Done or
 * Discard, and abandoned_ when the caller gives the copy up. The destructor and Raise read these
 * flags to decide whether the copy must go. Discard removes it by name in the folder opened at
 * construction and swallows any error. Raise turns the failure in flight into the message the user
 * sees.
 */
#include "engine/in_place_run.h"

#include <cstdio>
#include <string>

#include "platform/file_system_place.h"
#include "platform/folder_entries.h"
#include "platform/runtime_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

// A bare file name has an empty parent, so the current folder stands in for it.
fs::path FolderOf(const fs::path& path) {
    const fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Never below KiB: 1572864 bytes is 1536 KiB, which is at least 1024, so it shows as "1.5 MiB".
// From 1048576 KiB on, the value is shown in GiB.
std::string Amount(std::uint64_t bytes) {
    const char* unit = "KiB";
    double value = static_cast<double>(bytes) / 1024.0;
    if (value >= 1024.0 * 1024.0) {
        value /= 1024.0 * 1024.0;
        unit = "GiB";
    } else if (value >= 1024.0) {
        value /= 1024.0;
        unit = "MiB";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %s", value, unit);
    return text;
}

}  // namespace

std::string DescribeNoRoom(std::uint64_t needed, const fs::path& path) {
    const std::string what = "Not enough free space for a safe copy (needs " + Amount(needed) + ")";
    return DescribeFileError(what.c_str(), path);
}

void RaiseRewrittenElsewhere(const fs::path& path) {
    throw RuntimeError(ErrorNumber::PathFileAccess,
                       DescribeFileError("Another run is rewriting the file", path));
}

// The entry is looked up through the opened folder. Its identity, its size and its name (as UTF-8
// bytes) go into the head, so that settling can tell whether a leftover copy belongs to this very
// file.
InPlaceRun::InPlaceRun(FileLayer& files, const fs::path& target, RecoveryDirection direction)
    : files_(files), target_path_(target) {
    folder_ = FolderHandle::Open(FolderOf(target));
    const fs::path name = target.filename();
    const auto state = platform::EntryAt(*folder_, name);
    if (!state)
        throw RuntimeError(ErrorNumber::FileNotFound, DescribeFileError("File not found", target));
    head_.direction = direction;
    head_.identity = state->identity;
    head_.length = state->size;
    const std::u8string text = name.u8string();
    head_.name.assign(reinterpret_cast<const char*>(text.data()), text.size());
    copyName_ = RecoveryName(name);
    copyPath_ = folder_->PathOf(copyName_);
}

// Once the copy exists, it is removed when it was never sealed or was abandoned, unless Done or
// Discard already ran. A sealed copy that was not abandoned stays: it is what the next run
// finishes from.
InPlaceRun::~InPlaceRun() {
    if (started_ && (!sealed_ || abandoned_) && !done_)
        Discard();
}

void InPlaceRun::RequireRoom(std::uint64_t more, std::uint64_t needed) {
    // needed_ is kept for Raise, so a disk that fills up later still names what the whole run
    // takes. The shortage itself is judged against `more` only.
    needed_ = needed == 0 ? more : needed;
    const auto available = platform::AvailableBytes(*folder_);
    // When the free amount is unknown, the run goes ahead.
    if (available && *available < more)
        throw RuntimeError(ErrorNumber::DiskFull, DescribeNoRoom(needed_, target_path_));
}

OpenFile& InPlaceRun::OpenTarget() {
    target_ = files_.OpenWrite(target_path_);
    // Held until the file is closed: the next run's settling must not take this run's
    // copy for one a killed run left.
    if (!HoldForRewrite(target_->Native()))
        RaiseRewrittenElsewhere(target_path_);
    return *target_;
}

RecoveryWriter& InPlaceRun::StartCopy() {
    auto file = files_.CreateNew(copyPath_);
    // Set before the writer writes the head, so a failure in the writer's constructor still gets
    // the new file removed (Discard copes with an empty copy_).
    started_ = true;
    copy_ = std::make_unique<RecoveryWriter>(std::move(file), head_);
    return *copy_;
}

void InPlaceRun::Seal() {
    // The trailer is written, the copy is flushed and closed, and the folder entry is flushed, all
    // before the file is touched.
    copy_->Flush();
    copy_->Close();
    files_.FlushFolder(*folder_);
    sealed_ = true;
}

void InPlaceRun::Done() {
    // The target is closed first, which lets go of the hold. The folder is flushed so that the
    // copy's removal is on the disk.
    target_->Close();
    files_.RemoveAt(*folder_, copyName_, NoNativeFile());
    files_.FlushFolder(*folder_);
    done_ = true;
}

// done_ is set even when removal failed, so the destructor does not try again.
void InPlaceRun::Discard() noexcept {
    try {
        if (copy_)
            copy_.reset();  // closed, errors ignored
        files_.RemoveAt(*folder_, copyName_, NoNativeFile());
    } catch (...) {
        // Nothing more to do: a copy left behind is removed by the next run.
    }
    done_ = true;
}

void InPlaceRun::Raise() {
    try {
        // Rethrows the exception in flight so it can be sorted by type; this works only inside a
        // catch block.
        throw;
    } catch (const RuntimeError& error) {
        // The copy exists but is of no use, so it goes. A DiskFull before Seal becomes the no-room
        // message, with needed_.
        if (started_ && (!sealed_ || abandoned_)) {
            Discard();
            if (!sealed_ && error.number() == ErrorNumber::DiskFull)
                throw RuntimeError(ErrorNumber::DiskFull, DescribeNoRoom(needed_, target_path_));
            throw;
        }
        // No copy was ever made, or Done already finished: the error passes through unchanged.
        if (!sealed_ || done_)
            throw;
        // Sealed and kept: the message says where the copy lies and what the next run does with
        // it, depending on the direction.
        const bool scrambling = head_.direction == RecoveryDirection::Scrambling;
        const std::string kept =
            (scrambling ? "; its scrambled form is kept whole in "
                        : "; it is kept whole as it was in ") +
            copyPath_.string() +
            (scrambling ? ", and the next crypt of the file finishes the scrambling"
                        : ", and the next crypt of the file puts it back first");
        throw RuntimeError(error.number(), error.description() + kept);
    } catch (...) {
        // Any other exception gets the same removal and is rethrown as it is.
        if (started_ && (!sealed_ || abandoned_))
            Discard();
        throw;
    }
}

}  // namespace crds

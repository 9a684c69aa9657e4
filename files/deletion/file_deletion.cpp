#include "files/deletion/file_deletion.h"

#include <atomic>
#include <exception>
#include <functional>
#include <new>
#include <utility>

#include "engine/engine.h"
#include "files/deletion/content_overwrite.h"
#include "files/deletion/folder_flushes.h"
#include "files/deletion/fresh_name.h"
#include "files/deletion/scrambled_name.h"
#include "platform/extended_attributes.h"
#include "platform/path_text.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

// A step's failure as the runtime error a report shows; anything else that escapes a
// platform call still reaches the report with its text.
RuntimeError AsRuntimeError(const std::exception& error) {
    if (const auto* runtime = dynamic_cast<const RuntimeError*>(&error))
        return *runtime;
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        return RuntimeError(ErrorNumber::OutOfMemory, kOutOfMemoryText);
    return RuntimeError(ErrorNumber::PathFileAccess, error.what());
}

// How often a fresh name is drawn when the scrambled one is taken. With 16 choices per
// character, only a folder crowded with names of that length runs out.
constexpr int kFreshNameTries = 16;

bool NameTaken(const RuntimeError& error) {
    return error.number() == ErrorNumber::FileAlreadyExists;
}

// The same file object. The kind counts too: a freed inode number can be given at once
// to whatever is created next.
bool SameFile(const platform::EntryState& a, const platform::EntryState& b) {
    return a.identity == b.identity && a.kind == b.kind;
}

// The open file as the rewrite sees it, telling once, before the first write or cut,
// that the file is about to change: from then on it is no longer as it was.
class WatchedFile final : public OpenFile {
public:
    WatchedFile(OpenFile& file, const std::function<void()>& changing)
        : file_(file), changing_(changing) {}

    std::uint64_t Size() override { return file_.Size(); }
    std::size_t Read(std::uint64_t offset, std::uint8_t* data, std::size_t count) override {
        return file_.Read(offset, data, count);
    }
    void Write(std::uint64_t offset, const std::uint8_t* data, std::size_t count) override {
        Changing();
        file_.Write(offset, data, count);
    }
    void Flush() override { file_.Flush(); }
    void StartWriteback(std::uint64_t offset, std::uint64_t count) override {
        file_.StartWriteback(offset, count);
    }
    void Truncate(std::uint64_t length) override {
        Changing();
        file_.Truncate(length);
    }
    void Close() override { file_.Close(); }
    NativeFile Native() override { return file_.Native(); }

private:
    void Changing() noexcept {
        // The engine may write from a thread of its own.
        if (told_.exchange(true))
            return;
        try {
            changing_();
        } catch (...) {
            // only what is said about the file; the rewrite goes on
        }
    }

    OpenFile& file_;
    const std::function<void()>& changing_;
    std::atomic<bool> told_{false};
};

}  // namespace

FileDeletion::FileDeletion(Engine& engine, ListedPath place, RewriteOptions options)
    : engine_(engine),
      options_(options),
      folder_(std::move(place.folder)),
      name_(std::move(place.name)) {
    outcome_.listed = fs::path(folder_ + name_);
}

FileDeletion::FileDeletion(Engine& engine, const fs::path& listed, RewriteOptions options)
    : FileDeletion(engine, SplitListedPath(listed), options) {}

FileDeletion::FileDeletion(Engine& engine, const FileInFolder& file, RewriteOptions options)
    : engine_(engine), options_(options), name_(file.name.native()), walked_(file.folder) {
    // The folder part of the shown path: the scrambled path is shown beside it.
    const PathString& whole = file.path.native();
    folder_ = whole.substr(0, whole.size() - std::min(whole.size(), name_.size()));
    outcome_.listed = file.path;
}

FileDeletion::~FileDeletion() = default;

std::optional<StepError> FileDeletion::Record(Step step, const std::exception& error) {
    const RuntimeError failure = AsRuntimeError(error);
    outcome_.errors.push_back(StepError{step, failure.number(), failure.description()});
    return outcome_.errors.back();
}

void FileDeletion::FlushFolder() {
    if (flushes_)
        flushes_->Flush(engine_.Files(), *folderHandle_);
    else
        engine_.Files().FlushFolder(*folderHandle_);
}

std::optional<StepError> FileDeletion::ScrambleName() {
    try {
        newName_ = NativeName(ScrambledName(NameText(name_)));
        outcome_.scrambled = fs::path(folder_ + newName_);
    } catch (const std::exception& error) {
        return Record(Step::Name, error);
    }
    return std::nullopt;
}

std::optional<StepError> FileDeletion::Rename() {
    try {
        if (newName_.empty())
            RaiseInvalidArgument();
        if (!folderHandle_)
            folderHandle_ = walked_ ? walked_->Open() : FolderHandle::Open(fs::path(folder_));
        // Only a free name means the file is not there; a look that fails otherwise stops
        // the rename with its error.
        before_ = platform::EntryAt(*folderHandle_, fs::path(name_));
        if (before_ && before_->kind == EntryKind::Directory) {
            throw RuntimeError(
                ErrorNumber::PathFileAccess,
                "Path/File access error: " + PathUtf8(outcome_.listed) + " (a folder, not a file)");
        }
        if (expected_ && before_ && before_->identity != *expected_) {
            throw RuntimeError(ErrorNumber::PathFileAccess,
                               "Path/File access error: " + PathUtf8(outcome_.listed) +
                                   " (no longer the file the run began with)");
        }
        RenameToFreeName();
    } catch (const std::exception& error) {
        return Record(Step::Rename, error);
    }
    outcome_.renamed = true;
    std::optional<StepError> failure;
    try {
        FlushFolder();
    } catch (const std::exception& error) {
        // The file has its new name for now; the rewrite and the delete still do what
        // they can.
        renameUnflushed_ = true;
        failure = Record(Step::Rename, error);
    }
    // A file its owner may not read or write could not be rewritten; the report at the
    // archive step is for what fails after it.
    platform::AddOwnerReadWrite(*folderHandle_, fs::path(newName_));
    return failure;
}

void FileDeletion::RenameToFreeName() {
    // The scrambled name first; when it is taken, also by the file itself, a fresh
    // name of the same length. Nothing is ever replaced.
    try {
        if (newName_ == name_) {
            throw RuntimeError(ErrorNumber::FileAlreadyExists,
                               "File already exists: " + PathUtf8(outcome_.scrambled));
        }
        platform::RenameInFolder(*folderHandle_, fs::path(name_), fs::path(newName_));
        return;
    } catch (const RuntimeError& error) {
        if (!NameTaken(error))
            throw;
        for (int attempt = 1;; ++attempt) {
            PathString fresh = FreshName(newName_.size());
            if (fresh == name_)
                continue;
            try {
                platform::RenameInFolder(*folderHandle_, fs::path(name_), fs::path(fresh));
                newName_ = std::move(fresh);
                outcome_.scrambled = fs::path(folder_ + newName_);
                return;
            } catch (const RuntimeError& again) {
                if (!NameTaken(again) || attempt == kFreshNameTries)
                    throw;
            }
        }
    }
}

std::optional<StepError> FileDeletion::Rewrite() {
    if (!outcome_.renamed)
        return std::nullopt;
    if (before_ && before_->kind == EntryKind::Symlink) {
        outcome_.rewrite = RewriteResult::SymbolicLink;
        return std::nullopt;
    }
    try {
        open_ = engine_.Files().OpenUpdate(*folderHandle_, fs::path(newName_));
    } catch (const std::exception& error) {
        RecordOpenError(error);
        return std::nullopt;
    }
    RewriteOpenFile();
    return std::nullopt;
}

void FileDeletion::RecordOpenError(const std::exception& error) {
    outcome_.status = CryptStatusCode::EncodeFileError;
    outcome_.message = StatusMessage(CryptStatusCode::EncodeFileError, error.what());
    outcome_.rewrite = RewriteResult::Failed;
}

void FileDeletion::RewriteOpenFile() {
    // Checked on the open file itself: what the name led to a moment ago may not be
    // what was opened.
    std::optional<platform::EntryState> opened = platform::LookAtOpen(open_->Native());
    if (!opened) {  // a file layer without system handles: the name is all there is
        try {
            opened = platform::EntryAt(*folderHandle_, fs::path(newName_));
        } catch (const std::exception& error) {
            open_.reset();
            RecordOpenError(error);
            return;
        }
    }
    if (opened && before_ && !SameFile(*opened, *before_)) {
        replaced_ = true;
        open_.reset();
        RecordOpenError(
            RuntimeError(ErrorNumber::PathFileAccess,
                         DescribeFileError("Another file took the new name", outcome_.scrambled)));
        return;
    }
    if (opened) {
        outcome_.size = opened->size;
    } else {
        try {
            outcome_.size = open_->Size();
        } catch (const std::exception&) {
            // only what the report shows; the rewrite learns it again and says why not
        }
    }
    if (opened && opened->links > 1) {
        outcome_.rewrite = RewriteResult::OtherLinks;
        return;
    }
    if (firstChange_) {
        WatchedFile watched(*open_, firstChange_);
        OverwriteContent(engine_, options_, watched, outcome_);
    } else {
        OverwriteContent(engine_, options_, *open_, outcome_);
    }
    if (!outcome_.Overwritten())
        return;
    // What the attributes hold goes with the content; left behind, the file is not
    // destroyed.
    const platform::AttributesResult attributes =
        platform::DestroyExtendedAttributes(open_->Native(), outcome_.scrambled);
    if (!attributes.failure.empty()) {
        outcome_.rewrite = RewriteResult::Failed;
        outcome_.message = attributes.failure;
    }
}

std::optional<StepError> FileDeletion::SetArchive() {
    try {
        if (!outcome_.renamed || replaced_) {
            // Whatever has the new name is not the listed file, and is not ours to touch.
            throw RuntimeError(ErrorNumber::FileNotFound,
                               "File not found: " + PathUtf8(outcome_.scrambled));
        }
        platform::SetArchiveAt(*folderHandle_, fs::path(newName_));
    } catch (const std::exception& error) {
        return Record(Step::Archive, error);
    }
    return std::nullopt;
}

std::optional<StepError> FileDeletion::Delete() {
    if (!outcome_.renamed)
        return std::nullopt;
    const fs::path name(newName_);
    // Gone means that nothing has the new name (or something else has it now), and the
    // folder's flush made that last. A look or a flush that fails says nothing of the
    // kind: the file counts as still there, with the error.
    try {
        const std::optional<platform::EntryState> now = platform::EntryAt(*folderHandle_, name);
        const bool ours = now && !replaced_ && (!before_ || SameFile(*now, *before_));
        if (now && !ours) {
            // Someone else put a file under the new name: it stays as it is, and the
            // listed file is wherever they moved it.
            open_.reset();
            return Record(Step::Delete, RuntimeError(ErrorNumber::FileAlreadyExists,
                                                     "Another file took the new name " +
                                                         PathUtf8(outcome_.scrambled) +
                                                         "; it was left as it was"));
        }
        if (now)
            engine_.Files().RemoveAt(*folderHandle_, name,
                                     open_ ? open_->Native() : NoNativeFile());
        open_.reset();  // on Windows the name goes only now
        const std::optional<platform::EntryState> after = platform::EntryAt(*folderHandle_, name);
        if (after && (!before_ || SameFile(*after, *before_)))
            return std::nullopt;  // still there, as the outcome says
        FlushFolder();
        // The old name may come back with the next mount when the rename's flush failed
        // (its error is the rename's).
        outcome_.deleted = !renameUnflushed_;
    } catch (const std::exception& error) {
        open_.reset();
        return Record(Step::Delete, error);
    }
    return std::nullopt;
}

void RunDeletionSteps(FileDeletion& file, const StepRunner& around) {
    around(Step::Name, [&] { return file.ScrambleName(); });
    around(Step::Rename, [&] { return file.Rename(); });
    around(Step::Rewrite, [&] { return file.Rewrite(); });
    around(Step::Archive, [&] { return file.SetArchive(); });
    around(Step::Delete, [&] { return file.Delete(); });
}

namespace {

FileOutcome RunSteps(FileDeletion& file) {
    RunDeletionSteps(file, [](Step, const StepTake& take) { take(); });
    return file.TakeOutcome();
}

}  // namespace

FileOutcome DeleteListedFile(Engine& engine, const fs::path& listed,
                             const RewriteOptions& options) {
    FileDeletion file(engine, listed, options);
    return RunSteps(file);
}

FileOutcome DeleteListedFile(Engine& engine, const FileInFolder& listed,
                             const RewriteOptions& options) {
    FileDeletion file(engine, listed, options);
    return RunSteps(file);
}

}  // namespace crds

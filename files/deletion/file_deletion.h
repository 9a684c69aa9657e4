#pragma once
// The deletion of one listed file, shared by the window and the command line. In the
// order the file system sees it: the file takes a scrambled form of its name in its
// own folder, its content is rewritten in place as a scrambled container under that
// name, its attributes become archive only, and it is deleted. The file never exists
// under its old name once the rename has succeeded.
//
// Each step is a method; RunDeletionSteps takes them in their order, each through the
// front end's own hands (the window runs each as a numbered statement under its error
// report). A step that fails records what failed in the outcome, once, and returns it;
// no step raises, and every later step still runs and does what is left to do.
// DeleteListedFile runs them all in a row.
//
// Every step works inside the file's folder as it was opened once (see FolderHandle):
// a folder on the way that is moved or replaced by a link meanwhile changes nothing.
// The renamed file is opened once; its type and links are checked on that open file,
// it is rewritten and flushed through it, and it is deleted only while its new name
// still leads to it.
//
// What the steps guard against:
// - nothing is ever replaced: when the scrambled name is taken (by another file, or
//   by the file itself), the file takes a fresh name of the same length instead;
// - an item naming a folder is refused at the rename and left alone;
// - a symbolic link is renamed and removed as itself; nothing goes through it;
// - a file with other hard links keeps its content (the other names still show it);
//   the listed name is removed;
// - a file its owner may not read or write gets the owner's read and write right after
//   the rename (only the owner's, only on the renamed file), before the rewrite;
// - extended attributes (alternate data streams on Windows) are overwritten, flushed
//   and removed with the content;
// - a file swapped in under the new name by someone else is never written or deleted;
// - the folder is flushed after the rename and after the delete, so that neither the
//   old name nor the file outlives a crash; a flush the disk did not take is the step's
//   error, and the file does not count as deleted. Files under way at once may share
//   these flushes (folder_flushes.h): each still waits for one that began after its
//   change.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/crypt_status.h"
#include "files/deletion/listed_path.h"
#include "files/deletion/placement_verdict.h"
#include "files/deletion/rewrite_options.h"
#include "platform/file_in_folder.h"
#include "platform/file_io.h"
#include "platform/folder_entries.h"
#include "platform/folder_handle.h"
#include "platform/runtime_error.h"

namespace crds {

class Engine;
class FolderFlushes;

// What became of the content.
enum class RewriteResult {
    NotTried,      // the file was not renamed: nothing under the new name is ours
    Overwritten,   // rewritten in place as a scrambled container
    Empty,         // an empty file: nothing to overwrite
    Failed,        // the engine could not rewrite it (see status and message)
    SymbolicLink,  // a link: removed as itself, its target left as it was
    OtherLinks,    // other hard links show the same content: left as it was
};

// How the content was overwritten.
enum class OverwriteMethod {
    None,
    Container,  // rewritten as a scrambled container
    Streamed,   // random bytes streamed over its whole length (a sparse file: its data) in place
};

enum class Step { Name, Rename, Rewrite, Archive, Delete };

struct StepError {
    Step step;
    ErrorNumber number;
    std::string description;  // UTF-8
};

struct FileOutcome {
    std::filesystem::path listed;
    std::filesystem::path scrambled;  // folder + new name, once the name is made
    bool renamed = false;
    std::optional<std::uint64_t> size;  // bytes, as the renamed file was opened
    RewriteResult rewrite = RewriteResult::NotTried;
    CryptStatusCode status = CryptStatusCode::Success;  // the engine's, when it was called
    std::string message;                                // and its CryptMessage
    OverwriteMethod method = OverwriteMethod::None;
    std::string streamedBecause;  // why the container could not serve, when streamed
    PlacementVerdict placement;   // where the new bytes went, when overwritten
    bool onFlash = false;         // the file lay on flash storage
    bool deleted = false;         // the file is gone from under both names
    std::vector<StepError> errors;

    // Nothing of the content is left to read through the file: rewritten, or there was
    // none.
    bool Overwritten() const {
        return rewrite == RewriteResult::Overwritten || rewrite == RewriteResult::Empty;
    }
    // Rewritten, but the file system kept the old content elsewhere on the device.
    bool OldContentKept() const {
        return rewrite == RewriteResult::Overwritten && placement.Kept();
    }
    bool Destroyed() const { return deleted && Overwritten() && !OldContentKept(); }
};

class FileDeletion {
public:
    // The listed path taken apart: the folder ends in the separator or is empty, the
    // name is the bare listed name.
    FileDeletion(Engine& engine, ListedPath place, RewriteOptions options = {});
    // The listed path, split at the separator.
    FileDeletion(Engine& engine, const std::filesystem::path& listed, RewriteOptions options = {});
    // A file in a folder already held open (the folder walk's files).
    FileDeletion(Engine& engine, const FileInFolder& file, RewriteOptions options = {});
    ~FileDeletion();

    // Each step returns its failure, as recorded in outcome().errors, or nothing.

    // The new name: the scrambled listed name, cut to the file system's limit.
    std::optional<StepError> ScrambleName();
    // Renames the file to the new name, never replacing anything. Refuses a folder.
    // Then flushes the folder (a failed flush is the step's error; the file is still
    // renamed and the later steps run) and makes the file writable (errors ignored).
    std::optional<StepError> Rename();
    // Rewrites the content in place with the built-in keys; always scrambles, so a
    // file that already is a container is scrambled again. Where the container cannot
    // serve, random bytes are streamed over it instead (files/deletion/content_overwrite.h).
    // Never fails as a step: the result is in outcome().rewrite, method, status,
    // message and placement.
    std::optional<StepError> Rewrite();
    // Sets the attributes of the renamed file to archive only. Fails as for a missing
    // file when the rename did not happen, without touching what has the new name.
    std::optional<StepError> SetArchive();
    // Deletes the renamed file and flushes the folder; the result in outcome().deleted.
    // Only a name that is free afterwards, flushed, after a rename that was flushed too,
    // counts as deleted: a look, a removal or a flush that fails (an I/O error) is the
    // step's error and the file counts as still there. Does nothing when the rename did
    // not happen.
    std::optional<StepError> Delete();

    // Called once, before the rewrite first writes to the file or cuts it (from the
    // thread that does), so that a front end can say the file is partly overwritten.
    void OnFirstChange(std::function<void()> changing) { firstChange_ = std::move(changing); }

    // Only the file with this identity is taken: a run that finishes what an earlier
    // one left behind knows the file by it. Anything else under the name is refused at
    // the rename and left as it is.
    void ExpectIdentity(const platform::FileIdentity& identity) { expected_ = identity; }

    // The folder's flushes after the rename and the delete go through `flushes`, shared
    // with the other files under way; it must outlive the steps.
    void ShareFolderFlushes(FolderFlushes& flushes) { flushes_ = &flushes; }

    const FileOutcome& outcome() const { return outcome_; }
    FileOutcome&& TakeOutcome() { return std::move(outcome_); }

private:
    std::optional<StepError> Record(Step step, const std::exception& error);
    void RenameToFreeName();
    void RewriteOpenFile();
    void RecordOpenError(const std::exception& error);
    void FlushFolder();

    Engine& engine_;
    RewriteOptions options_;
    PathString folder_;
    PathString name_;
    PathString newName_;
    std::shared_ptr<const WalkedFolder> walked_;  // the folder the walk found the file in
    std::shared_ptr<const FolderHandle> folderHandle_;
    // What the listed name led to just before the rename: only that file is rewritten
    // and deleted under the new name.
    std::optional<platform::EntryState> before_;
    std::unique_ptr<OpenFile> open_;  // from the rewrite to the delete
    bool replaced_ = false;           // the new name was found leading to another file
    bool renameUnflushed_ = false;    // the disk did not take the rename: the old name may return
    std::function<void()> firstChange_;
    std::optional<platform::FileIdentity> expected_;
    FolderFlushes* flushes_ = nullptr;
    FileOutcome outcome_;
};

// One step of a file's deletion: runs it, and returns its failure (already recorded in
// the outcome), if any.
using StepTake = std::function<std::optional<StepError>()>;
// How a front end takes a step: it calls `take` once (not at all to leave the step
// out), and does what it must around it.
using StepRunner = std::function<void(Step step, const StepTake& take)>;

// The one order of the steps: every step of the file's deletion, each through `around`.
// A failed step is recorded in the outcome and the next one taken.
void RunDeletionSteps(FileDeletion& file, const StepRunner& around);

// Every step in a row; a failed step is recorded and the next one taken.
FileOutcome DeleteListedFile(Engine& engine, const std::filesystem::path& listed,
                             const RewriteOptions& options = {});
FileOutcome DeleteListedFile(Engine& engine, const FileInFolder& file,
                             const RewriteOptions& options = {});

}  // namespace crds

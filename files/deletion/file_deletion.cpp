#include "files/deletion/file_deletion.h"

#include <exception>
#include <new>
#include <utility>

#include "engine/engine.h"
#include "files/deletion/content_overwrite.h"
#include "files/deletion/scrambled_name.h"
#include "files/platform/file_services.h"
#include "files/platform/link_count.h"
#include "files/platform/path_text.h"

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

bool IsFolder(const fs::path& path) {
    try {
        return (platform::GetAttributes(path) & platform::kDirectory) != 0;
    } catch (const std::exception&) {
        return false;  // missing or unreadable: the rename says what is wrong
    }
}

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

void FileDeletion::Fail(Step step, const RuntimeError& error) {
    outcome_.errors.push_back(StepError{step, error.number(), error.description()});
    throw error;
}

void FileDeletion::ScrambleName() {
    try {
        newName_ = NativeName(ScrambledName(NameText(name_)));
        outcome_.scrambled = fs::path(folder_ + newName_);
    } catch (const std::exception& error) {
        Fail(Step::Name, AsRuntimeError(error));
    }
}

void FileDeletion::Rename() {
    try {
        if (newName_.empty())
            RaiseInvalidArgument();
        if (IsFolder(outcome_.listed)) {
            throw RuntimeError(
                ErrorNumber::PathFileAccess,
                "Path/File access error: " + PathUtf8(outcome_.listed) + " (a folder, not a file)");
        }
        platform::RenameNoReplace(outcome_.listed, outcome_.scrambled);
    } catch (const std::exception& error) {
        Fail(Step::Rename, AsRuntimeError(error));
    }
    outcome_.renamed = true;
    platform::SyncFolder(fs::path(folder_));
    // A read-only file could not be opened for the rewrite; the report at the archive
    // step is for what fails after it.
    try {
        platform::SetAttributes(outcome_.scrambled, platform::kArchive);
    } catch (const std::exception&) {
    }
}

void FileDeletion::Rewrite() {
    if (!outcome_.renamed)
        return;
    const EntryKind kind = engine_.Files().Inspect(outcome_.scrambled).kind;
    if (kind == EntryKind::Symlink) {
        outcome_.rewrite = RewriteResult::SymbolicLink;
        return;
    }
    if (kind == EntryKind::Regular && LinkCount(outcome_.scrambled) > 1) {
        outcome_.rewrite = RewriteResult::OtherLinks;
        return;
    }
    OverwriteContent(engine_, options_, outcome_);
}

void FileDeletion::SetArchive() {
    try {
        if (!outcome_.renamed) {
            // Whatever has the new name is not the listed file, and is not ours to touch.
            throw RuntimeError(ErrorNumber::FileNotFound,
                               "File not found: " + PathUtf8(outcome_.scrambled));
        }
        platform::SetAttributes(outcome_.scrambled, platform::kArchive);
    } catch (const std::exception& error) {
        Fail(Step::Archive, AsRuntimeError(error));
    }
}

void FileDeletion::Delete() {
    if (!outcome_.renamed)
        return;
    platform::KillFile(outcome_.scrambled);
    outcome_.deleted = !platform::FileExists(outcome_.scrambled);
    platform::SyncFolder(fs::path(folder_));
}

FileOutcome DeleteListedFile(Engine& engine, const fs::path& listed,
                             const RewriteOptions& options) {
    FileDeletion file(engine, listed, options);
    const auto step = [](auto&& action) {
        try {
            action();
        } catch (const RuntimeError&) {
            // recorded in the outcome; the next step runs
        }
    };
    step([&] { file.ScrambleName(); });
    step([&] { file.Rename(); });
    file.Rewrite();
    step([&] { file.SetArchive(); });
    file.Delete();
    return file.TakeOutcome();
}

}  // namespace crds

/*
 * Finds the working folders that earlier wipes left in a folder and removes them with their fill.
 * Each candidate is judged by its name, by what its handle shows and by its locked marker.
 * RemoveLeftoverFillFolders lists the place, opens each candidate without following a link, checks
 * that it is private and try-locks the marker and compares its text. It then hands the folder to
 * RemoveFillFolder, which empties it of fill files, lets the lock go, removes the marker and
 * finally removes the empty folder. The place is flushed after each attempt.
 */
#include "files/wipe/leftover_fill_folders.h"

#include <algorithm>
#include <optional>

#include "files/wipe/free_space_wipe.h"
#include "platform/folder_entries.h"
#include "platform/folder_lock.h"
#include "platform/path_text.h"
#include "platform/private_folder.h"
#include "platform/runtime_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

// Only ASCII digits count, and an empty text is false.
bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Only a regular file with exactly the marker's name counts; a folder or link named like it is
// foreign.
bool IsMarker(const platform::DirEntry& entry) {
    return entry.type == EntryKind::Regular && entry.name == fs::path(kWipeMarkerName);
}

// Why the folder holds something that is neither a fill file of ours nor the marker, or
// empty.
std::string ForeignEntry(const std::vector<platform::DirEntry>& entries) {
    // The whole listing is checked before RemoveFillFolder deletes anything, so a folder with one
    // foreign entry is left with all its fill untouched.
    for (const auto& entry : entries) {
        if (IsMarker(entry))
            continue;
        if (entry.type != EntryKind::Regular || !IsFillFileName(entry.name))
            return "it holds " + PathUtf8(entry.name) + ", which is not a fill file";
    }
    return {};
}

}  // namespace

// The name must be exactly the prefix plus six digits: "fill-000123" passes, while "fill-12345"
// (one digit short) and "fill-1234567" (one too many) do not.
bool IsFillFileName(const fs::path& name) {
    const std::string text = PathUtf8(name);
    return StartsWith(text, kFillFilePrefix) && text.size() == kFillFilePrefix.size() + 6 &&
           AllDigits(std::string_view(text).substr(kFillFilePrefix.size()));
}

// Uppercase hexadecimal digits are refused, so a name differing only in case is not treated as
// ours.
bool IsWipeFolderName(const fs::path& name) {
    const std::string text = PathUtf8(name);
    if (!StartsWith(text, kWipeFolderPrefix) || text.size() != kWipeFolderPrefix.size() + 32)
        return false;
    const std::string_view rest = std::string_view(text).substr(kWipeFolderPrefix.size());
    return std::all_of(rest.begin(), rest.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::vector<std::string> RemoveFillFolder(const FolderHandle& place, const fs::path& name,
                                          std::shared_ptr<const FolderHandle>& folder,
                                          platform::FolderLock* lock, std::size_t* filesRemoved) {
    // A null handle leaves nothing to remove and reads as success, since an empty result means the
    // folder is gone.
    if (!folder)
        return {};
    // The path for messages is taken while the handle is still held, because RemoveEmptyFolder
    // lets it go.
    const fs::path shown = platform::CurrentPath(place, name, *folder);
    std::vector<platform::DirEntry> entries;
    try {
        // When the folder cannot be listed, only that error comes back and nothing is removed.
        entries = platform::ListFolderAt(*folder);
    } catch (const RuntimeError& error) {
        return {error.description()};
    }
    const std::string foreign = ForeignEntry(entries);
    if (!foreign.empty())
        return {PathUtf8(shown) + " was not removed: " + foreign};
    std::vector<std::string> failures;
    // Every fill file is tried even after one fails, so each failure gives its own line; the
    // marker is skipped here because it goes last.
    for (const auto& entry : entries) {
        if (IsMarker(entry))
            continue;
        std::string failure = platform::RemoveFileIn(*folder, entry.name);
        if (!failure.empty())
            failures.push_back(std::move(failure));
        else if (filesRemoved != nullptr)
            ++*filesRemoved;
    }
    // The lock is let go whether or not every fill file went, so from here on the folder is no
    // longer held in either case.
    if (lock != nullptr)
        lock->Release();
    // The marker stays while any fill file remains, so the folder still carries it and can be
    // recognised as a leftover later.
    if (failures.empty()) {
        std::string failure = platform::RemoveFileIn(*folder, fs::path(kWipeMarkerName));
        if (!failure.empty())
            failures.push_back(std::move(failure));
    }
    // The folder itself is removed only once everything inside it is gone.
    if (failures.empty()) {
        const std::string failure = platform::RemoveEmptyFolder(place, name, folder);
        if (!failure.empty())
            failures.push_back(PathUtf8(shown) + " was not removed: " + failure);
    }
    return failures;
}

LeftoverCleanup RemoveLeftoverFillFolders(const FolderHandle& place,
                                          const std::function<void(const fs::path&)>& removed) {
    LeftoverCleanup cleanup;
    std::vector<platform::DirEntry> entries;
    try {
        // A place that cannot be listed ends the search with searchFailed set and nothing removed.
        entries = platform::ListFolderAt(place);
    } catch (const RuntimeError& error) {
        cleanup.searchFailed = error.description();
        return cleanup;
    }
    for (const auto& entry : entries) {
        // Anything other than a folder with the exact working-folder name is skipped without a
        // word.
        if (entry.type != EntryKind::Directory || !IsWipeFolderName(entry.name))
            continue;
        const fs::path shown = place.PathOf(entry.name);
        // Opened without following a link, and judged by what the handle shows: a name
        // swapped meanwhile leads to nothing that is removed.
        std::shared_ptr<const FolderHandle> leftover;
        try {
            leftover = place.OpenChild(entry.name, shown);
        } catch (const RuntimeError&) {
            // A candidate that cannot be opened as a folder, for instance because the name now
            // leads to a link, is skipped silently.
            continue;
        }
        // Any reason returned means the folder is not a private one of ours on this file system,
        // so it is left alone.
        if (!platform::NotPrivate(*leftover, place).empty())
            continue;
        std::optional<platform::FolderLock> lock;
        std::string error;
        switch (platform::FolderLock::TryLock(*leftover, fs::path(kWipeMarkerName), lock, error)) {
            // A marker locked by another process means a wipe is still running in that folder.
            // Only the last such folder met stays recorded, because each one overwrites
            // runningWipe.
            case platform::FolderLock::Result::Busy:
                cleanup.runningWipe = shown;
                continue;
            case platform::FolderLock::Result::Failed:
                continue;  // no marker: not made by a wipe
            case platform::FolderLock::Result::Locked:
                break;
        }
        // One byte more than the text is read, so a marker whose content starts with the text but
        // goes on does not compare equal and its folder is left alone.
        if (lock->Read(kWipeMarkerText.size() + 1) != kWipeMarkerText)
            continue;
        // No counter is passed, so fill files removed from leftovers are not tallied anywhere.
        const auto failures = RemoveFillFolder(place, entry.name, leftover, &*lock);
        // The place is flushed whether or not the removal succeeded, so whatever was removed
        // reaches the disk.
        platform::SyncFolder(place);
        if (!failures.empty()) {
            const std::string prefix = PathUtf8(shown) + " was not removed: ";
            // A line that already names this folder with the prefix is kept as it is; any other
            // line gets the prefix, so each kept line names the folder exactly once.
            for (const auto& failure : failures)
                cleanup.kept.push_back(StartsWith(failure, prefix) ? failure : prefix + failure);
            continue;
        }
        // A folder is reported only when it is gone completely.
        cleanup.removed.push_back(shown);
        if (removed)
            removed(shown);
    }
    return cleanup;
}

}  // namespace crds

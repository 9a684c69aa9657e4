#include "files/wipe/leftover_fill_folders.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "engine/runtime_error.h"
#include "files/platform/file_services.h"
#include "files/platform/folder_lock.h"
#include "files/platform/path_text.h"
#include "files/wipe/free_space_wipe.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Why the folder holds something that is not a fill file of ours, or empty.
std::string ForeignEntry(const std::vector<platform::DirEntry>& entries) {
    for (const auto& entry : entries) {
        if (entry.type != platform::EntryType::File || !IsFillFileName(entry.name))
            return "it holds " + PathUtf8(entry.name) + ", which is not a fill file";
    }
    return {};
}

std::string Describe(const std::error_code& error, const fs::path& path) {
    return error.message() + ": " + PathUtf8(path);
}

}  // namespace

bool IsFillFileName(const fs::path& name) {
    const std::string text = PathUtf8(name);
    return StartsWith(text, kFillFilePrefix) && text.size() == kFillFilePrefix.size() + 6 &&
           AllDigits(std::string_view(text).substr(kFillFilePrefix.size()));
}

bool IsWipeFolderName(const fs::path& name) {
    const std::string text = PathUtf8(name);
    if (!StartsWith(text, kWipeFolderPrefix))
        return false;
    // The process number, and a second number when that name was taken.
    std::string_view rest = std::string_view(text).substr(kWipeFolderPrefix.size());
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos)
        return AllDigits(rest);
    return AllDigits(rest.substr(0, dash)) && AllDigits(rest.substr(dash + 1));
}

namespace {

// Removes the fill files and then the folder; `lock`, when given, is let go just
// before the folder goes (Windows will not remove a folder someone holds open).
std::vector<std::string> RemoveFolderWithFill(const fs::path& workFolder,
                                              const std::vector<platform::DirEntry>& entries,
                                              platform::FolderLock* lock) {
    std::vector<std::string> failures;
    for (const auto& entry : entries) {
        std::error_code error;
        if (!fs::remove(workFolder / entry.name, error) && error)
            failures.push_back(Describe(error, workFolder / entry.name));
    }
    if (lock != nullptr)
        lock->Release();
    std::error_code error;
    if (failures.empty() && !fs::remove(workFolder, error) && error)
        failures.push_back(Describe(error, workFolder));
    platform::SyncFolder(workFolder.parent_path());
    return failures;
}

}  // namespace

std::vector<std::string> RemoveFillFolder(const fs::path& workFolder) {
    std::vector<platform::DirEntry> entries;
    try {
        entries = platform::ListDirectory(workFolder);
    } catch (const RuntimeError& error) {
        return {error.description()};
    }
    const std::string foreign = ForeignEntry(entries);
    if (!foreign.empty())
        return {PathUtf8(workFolder) + " was not removed: " + foreign};
    return RemoveFolderWithFill(workFolder, entries, nullptr);
}

LeftoverCleanup RemoveLeftoverFillFolders(const fs::path& folder,
                                          const std::function<void(const fs::path&)>& removed) {
    LeftoverCleanup cleanup;
    std::vector<platform::DirEntry> entries;
    try {
        entries = platform::ListDirectory(folder);
    } catch (const RuntimeError& error) {
        cleanup.searchFailed = error.description();
        return cleanup;
    }
    for (const auto& entry : entries) {
        if (entry.type != platform::EntryType::Directory || !IsWipeFolderName(entry.name))
            continue;
        const fs::path leftover = folder / entry.name;
        std::optional<platform::FolderLock> lock;
        std::string error;
        switch (platform::FolderLock::TryLock(leftover, lock, error)) {
            case platform::FolderLock::Result::Busy:
                cleanup.runningWipe = leftover;
                continue;
            case platform::FolderLock::Result::Failed:
                cleanup.kept.push_back(PathUtf8(leftover) + " was not removed: " + error);
                continue;
            case platform::FolderLock::Result::Locked:
                break;
        }
        std::vector<platform::DirEntry> fill;
        try {
            fill = platform::ListDirectory(leftover);
        } catch (const RuntimeError& listError) {
            cleanup.kept.push_back(PathUtf8(leftover) +
                                   " was not removed: " + listError.description());
            continue;
        }
        const std::string foreign = ForeignEntry(fill);
        if (!foreign.empty()) {
            cleanup.kept.push_back(PathUtf8(leftover) + " was not removed: " + foreign);
            continue;
        }
        const auto failures = RemoveFolderWithFill(leftover, fill, &*lock);
        if (!failures.empty()) {
            for (const auto& failure : failures)
                cleanup.kept.push_back(PathUtf8(leftover) + " was not removed: " + failure);
            continue;
        }
        cleanup.removed.push_back(leftover);
        if (removed)
            removed(leftover);
    }
    return cleanup;
}

}  // namespace crds

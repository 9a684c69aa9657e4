#include "cli/file_arguments.h"

#include <iostream>
#include <set>
#include <system_error>

#include "cli/command_line.h"
#include "files/deletion/path_identity.h"
#include "files/deletion/run_summary.h"
#include "files/walk/open_tree_walk.h"
#include "platform/file_io.h"
#include "platform/folder_access.h"
#include "platform/path_text.h"
#include "platform/runtime_error.h"
#include "platform/shown_text.h"

namespace crds::cli {

namespace {

namespace fs = std::filesystem;

// A folder itself, not a link to one (on Windows a junction too is a link).
bool IsRealFolder(const fs::path& path) {
    return RealFileLayer()->Inspect(path).kind == EntryKind::Directory;
}

// A symbolic link (on Windows a junction too) that leads to a folder. The walk never
// follows a link: given where a folder is meant ("L/", or "L" with --recursive), it is
// refused with its reason rather than walked elsewhere or reported as a missing folder.
bool IsLinkToFolder(const fs::path& path, const fs::path& withoutSeparators) {
    if (RealFileLayer()->Inspect(withoutSeparators).kind != EntryKind::Symlink)
        return false;
    std::error_code error;
    return fs::is_directory(path, error);
}

// "dir/" and "dir//" walk as "dir", so that the walk's paths have single separators. A
// root keeps its separator ("/", "C:\": "C:" alone is a drive's current folder); the
// walk adds no second one after it.
fs::path WithoutTrailingSeparators(const fs::path& path) {
    fs::path::string_type text = path.native();
    const std::size_t root = path.root_name().native().size() + 1;
    while (text.size() > root && text.back() == fs::path::preferred_separator)
        text.pop_back();
    return fs::path(std::move(text));
}

// "--ext .txt" means what "--ext txt" does (and "--ext ." what "--ext=" does: the names
// without an extension).
std::string ExtensionWithoutDot(std::string extension) {
    while (!extension.empty() && extension.front() == '.')
        extension.erase(extension.begin());
    return extension;
}

// The mount point and its file system's type, for the summary; each place once.
void AddPlace(std::vector<platform::FileSystemPlace>& places, const fs::path& folder) {
    for (const auto& place : places) {
        if (place.mountPoint == folder)
            return;
    }
    platform::FileSystemPlace place{folder, {}};
    try {
        place.type = platform::FileSystemOf(folder).type;
    } catch (const RuntimeError&) {
        // named without its type
    }
    places.push_back(std::move(place));
}

}  // namespace

bool CollectFiles(const FileArguments& arguments, const char* verb,
                  std::vector<FileInFolder>& files, WalkReport& walk) {
    const FolderError onError = [&walk](const fs::path& folder, const RuntimeError& error) {
        walk.failed = true;
        std::cerr << "crds-cli: cannot read the folder " << ShownPath(folder) << ": "
                  << ShownText(error.description()) << '\n';
    };
    const std::string extension = ExtensionWithoutDot(arguments.extension);
    // One set of open folders for every folder given: the bound holds for the run.
    OpenTreeWalk options;
    options.oneFileSystem = arguments.oneFileSystem;
    options.onOtherFileSystem = [&walk](const fs::path& folder, bool entered) {
        AddPlace(entered ? walk.entered : walk.leftOut, folder);
    };
    for (const auto& text : arguments.paths) {
        const fs::path path = ArgumentPath(text);
        if (text.empty()) {
            std::cerr << "crds-cli: an empty PATH names no file\n";
            return false;
        }
        const fs::path bare = WithoutTrailingSeparators(path);
        if ((arguments.recursive || EndsInSeparator(path)) && IsLinkToFolder(path, bare)) {
            std::cerr << "crds-cli: " << ShownPath(bare)
                      << " is a symbolic link to a folder; give the folder itself\n";
            return false;
        }
        if (!IsRealFolder(path)) {
            files.push_back(FileInFolder{nullptr, {}, path});
            continue;
        }
        if (!arguments.recursive) {
            std::cerr << "crds-cli: " << ShownText(text) << " is a folder; use --recursive to "
                      << verb << " the files in it\n";
            return false;
        }
        if (!options.cache)
            options.cache = std::make_shared<FolderCache>(platform::FoldersToHoldOpen());
        WalkOpenTree(
            bare, extension, onError,
            [&files](FileInFolder&& file) { files.push_back(std::move(file)); }, options);
    }
    // A file named twice (or found again by a walk, or reached through a linked folder)
    // is one file.
    DropRepeatedFiles(files);
    return true;
}

void PrintOtherFileSystems(const WalkReport& walk) {
    if (!walk.entered.empty())
        std::cout << OtherFileSystemsNote(walk.entered, true) << '\n';
    if (!walk.leftOut.empty())
        std::cout << OtherFileSystemsNote(walk.leftOut, false) << '\n';
}

}  // namespace crds::cli

#include "cli/file_arguments.h"

#include <iostream>
#include <system_error>

#include "cli/command_line.h"
#include "engine/file_io.h"
#include "engine/runtime_error.h"
#include "files/deletion/run_summary.h"
#include "files/platform/folder_access.h"
#include "files/platform/shown_text.h"
#include "files/walk/open_tree_walk.h"

namespace crds::cli {

namespace {

namespace fs = std::filesystem;

// A folder itself, not a link to one (on Windows a junction too is a link).
bool IsRealFolder(const fs::path& path) {
    return RealFileLayer()->Inspect(path).kind == EntryKind::Directory;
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
            WithoutTrailingSeparators(path), extension, onError,
            [&files](FileInFolder&& file) { files.push_back(std::move(file)); }, options);
    }
    return true;
}

bool CollectFiles(const FileArguments& arguments, const char* verb, std::vector<fs::path>& files,
                  WalkReport& walk) {
    std::vector<FileInFolder> found;
    if (!CollectFiles(arguments, verb, found, walk))
        return false;
    for (auto& file : found)
        files.push_back(std::move(file.path));
    return true;
}

void PrintOtherFileSystems(const WalkReport& walk) {
    if (!walk.entered.empty())
        std::cout << OtherFileSystemsNote(walk.entered, true) << '\n';
    if (!walk.leftOut.empty())
        std::cout << OtherFileSystemsNote(walk.leftOut, false) << '\n';
}

}  // namespace crds::cli

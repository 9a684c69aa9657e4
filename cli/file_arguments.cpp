#include "cli/file_arguments.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <iostream>
#include <set>
#include <system_error>

#include "cli/command_line.h"
#include "engine/file_io.h"
#include "engine/runtime_error.h"
#include "files/deletion/path_identity.h"
#include "files/platform/path_text.h"
#include "files/platform/shown_text.h"
#include "files/walk/open_tree_walk.h"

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

// Every folder of a tree stays open from the walk to the delete: allow as many open
// descriptors as the system lets this process have.
void RaiseOpenFileLimit() {
#ifndef _WIN32
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        (void)::setrlimit(RLIMIT_NOFILE, &limit);
    }
#endif  // Windows has no such limit on handles
}

// A file named twice (or found again by a walk) is one file.
void DropRepeatedFiles(std::vector<FileInFolder>& files) {
    std::set<fs::path> seen;
    std::erase_if(files, [&seen](const FileInFolder& file) {
        return !seen.insert(PathIdentity(file.path)).second;
    });
}

}  // namespace

bool CollectFiles(const FileArguments& arguments, const char* verb,
                  std::vector<FileInFolder>& files, bool& walkFailed) {
    const FolderError onError = [&walkFailed](const fs::path& folder, const RuntimeError& error) {
        walkFailed = true;
        std::cerr << "crds-cli: cannot read the folder " << ShownPath(folder) << ": "
                  << ShownText(error.description()) << '\n';
    };
    const std::string extension = ExtensionWithoutDot(arguments.extension);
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
        RaiseOpenFileLimit();
        WalkOpenTree(bare, extension, onError,
                     [&files](FileInFolder&& file) { files.push_back(std::move(file)); });
    }
    DropRepeatedFiles(files);
    return true;
}

}  // namespace crds::cli

#include "cli/file_arguments.h"

#include <iostream>
#include <system_error>

#include "cli/command_line.h"
#include "engine/file_io.h"
#include "engine/runtime_error.h"
#include "files/platform/file_services.h"
#include "files/platform/path_text.h"
#include "files/walk/collect_tree_files.h"
#include "files/walk/drive_root_repair.h"

namespace crds::cli {

namespace {

namespace fs = std::filesystem;

// A folder itself, not a link to one (on Windows a junction too is a link).
bool IsRealFolder(const fs::path& path) {
    return RealFileLayer()->Inspect(path).kind == EntryKind::Directory;
}

// "dir/" and "dir//" walk as "dir", so that the walk's paths have single separators. A
// root keeps its separator ("/", "C:\": "C:" alone is a drive's current folder); the
// walk's paths below it then have a doubled one, which the drive-root repair takes out.
fs::path WithoutTrailingSeparators(const fs::path& path) {
    fs::path::string_type text = path.native();
    const std::size_t root = path.root_name().native().size() + 1;
    while (text.size() > root && text.back() == fs::path::preferred_separator)
        text.pop_back();
    return fs::path(std::move(text));
}

}  // namespace

bool CollectFiles(const FileArguments& arguments, const char* verb, std::vector<fs::path>& files,
                  bool& walkFailed) {
    TreeWalk walk;
    walk.onError = [&walkFailed](const fs::path& folder, const RuntimeError& error) {
        walkFailed = true;
        std::cerr << "crds-cli: cannot read the folder " << PathUtf8(folder) << ": "
                  << error.description() << '\n';
    };
    for (const auto& text : arguments.paths) {
        const fs::path path = ArgumentPath(text);
        if (text.empty()) {
            std::cerr << "crds-cli: an empty PATH names no file\n";
            return false;
        }
        if (!IsRealFolder(path)) {
            files.push_back(path);
            continue;
        }
        if (!arguments.recursive) {
            std::cerr << "crds-cli: " << text << " is a folder; use --recursive to " << verb
                      << " the files in it\n";
            return false;
        }
        WalkTreeFiles(
            WithoutTrailingSeparators(path), arguments.extension, walk,
            [&files](fs::path&& file) { files.emplace_back(RepairDriveRoot(file.native())); });
    }
    return true;
}

}  // namespace crds::cli

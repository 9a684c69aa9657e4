#include "cli/file_arguments.h"

#include <iostream>
#include <system_error>

#include "engine/runtime_error.h"
#include "files/platform/path_text.h"
#include "files/walk/collect_tree_files.h"

namespace crds::cli {

namespace {

namespace fs = std::filesystem;

bool IsRealFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

// "dir/" and "dir//" walk as "dir", so that the walk's paths have single separators.
fs::path WithoutTrailingSeparators(const fs::path& path) {
    fs::path::string_type text = path.native();
    while (text.size() > 1 && text.back() == fs::path::preferred_separator)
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
        const fs::path path(text);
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
        WalkTreeFiles(WithoutTrailingSeparators(path), arguments.extension, walk,
                      [&files](fs::path&& file) { files.push_back(std::move(file)); });
    }
    return true;
}

}  // namespace crds::cli

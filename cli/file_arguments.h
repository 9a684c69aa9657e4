#pragma once
// The PATH arguments of the commands that work on files (delete, check): files in the
// order given, folders expanded by the tree walk when --recursive is given.

#include <filesystem>
#include <string>
#include <vector>

namespace crds::cli {

struct FileArguments {
    bool recursive = false;
    std::string extension = "*";  // with recursive: the walk's extension filter
    std::vector<std::string> paths;
};

// Appends the files named by `arguments` to `files`. False (with the reason on stderr)
// for an argument that cannot be used; `verb` names what the command would do with a
// folder's files ("delete", "check"). A folder that cannot be read is reported on
// stderr, sets `walkFailed`, and the walk goes on.
bool CollectFiles(const FileArguments& arguments, const char* verb,
                  std::vector<std::filesystem::path>& files, bool& walkFailed);

}  // namespace crds::cli

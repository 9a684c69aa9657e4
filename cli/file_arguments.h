#pragma once
// The PATH arguments of the commands that work on files (delete, check): files in the
// order given, folders expanded when --recursive is given. A folder stands for every
// file under it, as `rm -r` takes them (hidden folders entered, names beginning with '~'
// kept), walked inside folders held open (see open_tree_walk.h).

#include <string>
#include <vector>

#include "files/platform/file_in_folder.h"

namespace crds::cli {

struct FileArguments {
    bool recursive = false;
    std::string extension = "*";  // with recursive: "txt" or ".txt", any case; "*" for all
    std::vector<std::string> paths;
};

// Appends the files named by `arguments` to `files`: a file given by its path has no
// folder yet (its folder is opened when its turn comes); a walked file keeps the folder
// it was found in open. A file named twice (or found again by a walk) is taken once.
// `delete` and `check` both take their files from here, so that check forecasts exactly
// the files delete would destroy. False (with the reason on stderr) for an argument that
// cannot be used: a folder without --recursive, or a symbolic link to a folder given as
// a folder; `verb` names what the command would do with a folder's files ("delete",
// "check"). A folder that cannot be read is reported on stderr, sets `walkFailed`, and
// the walk goes on.
bool CollectFiles(const FileArguments& arguments, const char* verb,
                  std::vector<FileInFolder>& files, bool& walkFailed);

}  // namespace crds::cli

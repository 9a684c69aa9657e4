#pragma once
// The PATH arguments of the commands that work on files (delete, check): files in the
// order given, folders expanded when --recursive is given. A folder stands for every
// file under it, as `rm -r` takes them (hidden folders entered, names beginning with '~'
// kept), walked inside folders held open (see open_tree_walk.h).

#include <string>
#include <vector>

#include "platform/file_in_folder.h"
#include "platform/file_system_place.h"

namespace crds::cli {

struct FileArguments {
    bool recursive = false;
    bool oneFileSystem = false;   // with recursive: other file systems are not entered
    std::string extension = "*";  // with recursive: "txt" or ".txt", any case; "*" for all
    std::vector<std::string> paths;
};

// What the walks met beside files.
struct WalkReport {
    bool failed = false;  // a folder could not be read (each said on stderr as met)
    // Folders below the folders given that hold another file system (mount points),
    // each once: walked into, or with oneFileSystem left out.
    std::vector<platform::FileSystemPlace> entered, leftOut;
};

// Appends the files named by `arguments` to `files`: a file given by its path has no
// folder yet (its folder is opened when its turn comes); a walked file keeps the folder
// it was found in (see walked_folder.h). A file named twice (or found again by a walk,
// or reached through a linked folder) is taken once. `delete` and `check` both take their
// files from here, so that check forecasts exactly the files delete would destroy. False
// (with the reason on stderr) for an argument that cannot be used: a folder without
// --recursive, or a symbolic link to a folder given as a folder; `verb` names what the
// command would do with a folder's files ("delete", "check"). A folder that cannot be
// read is reported on stderr, sets `walk.failed`, and the walk goes on.
bool CollectFiles(const FileArguments& arguments, const char* verb,
                  std::vector<FileInFolder>& files, WalkReport& walk);

// The other file systems the walks went into, then those left out, a line each on
// stdout, for the end of a command's summary; nothing when there were none.
void PrintOtherFileSystems(const WalkReport& walk);

}  // namespace crds::cli

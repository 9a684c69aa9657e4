#pragma once
// The files of a whole folder tree, as a folder dropped on the window gives them (and
// "Add All File(s) In Folder", by the same rules, step by step): the folder list of
// CollectSubfolders, then each folder's files from ListFolderFiles with the pattern
// "*." + extension, names beginning with '~' (office lock and temporary files) left out.
// `crds-cli delete --recursive` does not come here: WalkOpenTree (open_tree_walk.h)
// takes every file, inside folders held open.

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "files/walk/walk_callbacks.h"

namespace crds {

struct TreeWalk {
    EventPump pump;       // yields as CollectSubfolders does, and once per folder's files
    FolderError onError;  // a folder that cannot be read: reported once, then skipped
};

// Calls `onFile` for each file found, in order: folder by folder in the folder list's
// order, each folder's names in byte order. A path is the folder, the separator and the
// name, built by concatenation from `root` as given: a root "/" gives "//name", which
// whoever needs the drive-root repair applies. The extension is used unchanged ("*" for
// every file, also names without a dot). A folder that cannot be read is reported
// through `walk.onError` and the walk goes on with the others; with no `onError` the
// error is raised.
void WalkTreeFiles(const std::filesystem::path& root, std::string_view extension,
                   const TreeWalk& walk,
                   const std::function<void(std::filesystem::path&& file)>& onFile);

// The same, gathered into one list.
std::vector<std::filesystem::path> CollectTreeFiles(const std::filesystem::path& root,
                                                    std::string_view extension,
                                                    const TreeWalk& walk = {});

}  // namespace crds

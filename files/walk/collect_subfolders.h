#pragma once
// CollectSubfolders: the level-by-level walk of a folder tree.

#include <filesystem>
#include <vector>

#include "files/walk/walk_callbacks.h"

namespace crds {

// Folder list: folder paths, each ending in the separator; only ever appended to.
using FolderList = std::vector<std::filesystem::path>;

// Appends to `folders` the subfolders of its entries, breadth-first: first all their
// subfolders (level 1), then all subfolders of those (level 2), and so on; within a
// level grouped by parent in the parents' order, each group in byte order of the names.
// With `recurse` false only level 1 is added. Hidden and system folders (and, on
// Windows, names holding '?') are neither listed nor entered; a symbolic link is never
// followed, so a link loop cannot make the walk run forever or leave the tree.
// Yields through `pump` once per folder listed, once per entry read and once per folder
// appended. A folder that cannot be read goes to `onError` and the walk goes on without
// its subfolders (`onError` gets its list entry, ending in the separator); with no
// `onError` the error is raised and `folders` is left as it was.
// One pending list per level: memory and time grow linearly with the tree.
void CollectSubfolders(FolderList& folders, bool recurse, const EventPump& pump = {},
                       const FolderError& onError = {});

}  // namespace crds

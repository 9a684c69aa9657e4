#pragma once
// Folders a process makes for itself inside a folder that others may write to (a
// free-space wipe run by root in a user's home): made open to the running user alone,
// and then used only through the handle held on them, never by path again, so that a
// name swapped for a link or for another folder meanwhile leads nowhere. A folder found
// under such a name counts as one of ours only when its handle shows it: a real folder
// (no link), owned by the running user, closed to everybody else, on the file system of
// the folder it was found in.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/folder_handle.h"

namespace crds::platform {

// Makes the folder `name` in `parent`, open to the running user alone. False when the
// name is taken; raises crds::RuntimeError for any other failure.
bool MakePrivateFolder(const FolderHandle& parent, const std::filesystem::path& name);

// Why `folder` is no private folder of the running user on the file system of
// `parent`; empty when it is one.
std::string NotPrivate(const FolderHandle& folder, const FolderHandle& parent);

// Where the held folder is now: it may have been renamed since it was opened.
std::filesystem::path CurrentPath(const FolderHandle& folder);

// The same for the folder made as `name` in `parent`: that path, spelled as `parent`
// was given, while it still leads to the folder.
std::filesystem::path CurrentPath(const FolderHandle& parent, const std::filesystem::path& name,
                                  const FolderHandle& folder);

// Removes the file `name` in `folder` (a link as itself, never a folder). Empty when it
// is gone, also when it was gone already; otherwise why not.
std::string RemoveFileIn(const FolderHandle& folder, const std::filesystem::path& name);

// Removes the empty folder held as `folder` from `parent`, where it was made as `name`
// or stands now under another name (it may have been renamed), and only when that name
// still leads to it. The handle is let go first (Windows cannot remove a folder held
// open). Empty when it is gone; otherwise why not.
std::string RemoveEmptyFolder(const FolderHandle& parent, const std::filesystem::path& name,
                              std::shared_ptr<const FolderHandle>& folder);

}  // namespace crds::platform

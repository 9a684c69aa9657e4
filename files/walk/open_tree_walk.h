#pragma once
// The files of a whole folder tree for `crds-cli delete --recursive`, found inside
// folders that stay open until the files are deleted: every subfolder is opened inside
// its parent without following a link, so a folder replaced by a link (or moved) after
// the walk cannot lead the run anywhere else. Every file is taken, as `rm -r` would:
// hidden folders are entered, names beginning with '~' are kept, and symbolic links are
// taken as themselves; only FIFOs, sockets and devices (no content) are left out.

#include <filesystem>
#include <functional>
#include <string_view>

#include "files/platform/file_in_folder.h"
#include "files/walk/walk_callbacks.h"

namespace crds {

// Calls `onFile` for each file: folder by folder breadth-first (each level grouped by
// parent in the parents' order), each folder's names in byte order. The shown path is
// the root as given, the separator and the names. `extension` "*" takes every file,
// anything else only names with that extension (ExtensionPattern: case ignored, ".txt"
// has none). A folder that cannot be opened or read goes to `onError` (raised when there
// is none) and the walk goes on.
void WalkOpenTree(const std::filesystem::path& root, std::string_view extension,
                  const FolderError& onError,
                  const std::function<void(FileInFolder&& file)>& onFile);

}  // namespace crds

#pragma once
// The files of a whole folder tree for `crds-cli delete --recursive`, found inside
// folders opened one inside the other: every subfolder is opened inside its parent
// without following a link, so a folder replaced by a link (or moved) after the walk
// cannot lead the run anywhere else. Only so many folders stay open (walked_folder.h):
// one let go is opened again inside its parent when its files' turn comes, and must be
// the folder walked. Every file is taken, as `rm -r` would: hidden folders are entered,
// names beginning with '~' are kept, and symbolic links are taken as themselves; only
// FIFOs, sockets and devices (no content) are left out.

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "files/walk/walk_callbacks.h"
#include "platform/file_in_folder.h"
#include "platform/walked_folder.h"

namespace crds {

struct OpenTreeWalk {
    // The folders held open, shared by every walk of a run; none: one of its own, as
    // large as platform::FoldersToHoldOpen allows.
    std::shared_ptr<FolderCache> cache;
    // Folders on another file system than their parent's (mount points) are not entered,
    // as `rm --one-file-system` does; by default they are, as `rm -r` does.
    bool oneFileSystem = false;
    // Each such folder met, and whether it was entered.
    std::function<void(const std::filesystem::path& folder, bool entered)> onOtherFileSystem;
};

// Calls `onFile` for each file: folder by folder breadth-first (each level grouped by
// parent in the parents' order), each folder's names in byte order. The shown path is
// the root as given, the separator and the names. `extension` "*" takes every file,
// anything else only names with that extension (ExtensionPattern: case ignored, ".txt"
// has none). A folder that cannot be opened or read goes to `onError` (raised when there
// is none) and the walk goes on.
void WalkOpenTree(const std::filesystem::path& root, std::string_view extension,
                  const FolderError& onError,
                  const std::function<void(FileInFolder&& file)>& onFile,
                  const OpenTreeWalk& walk = {});

}  // namespace crds

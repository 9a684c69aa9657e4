#pragma once
// Working folders that earlier free-space wipes left behind when they were killed: found
// by their name in the folder a wipe runs in, and removed with their fill, everything
// reached through handles, never through a link. A folder counts as one only when it is
// a real folder of the running user, closed to others, on the same file system, and holds
// the marker file with its text; anything else named like one is not ours, and is left
// alone without a word. A folder whose marker is locked belongs to a wipe still running;
// one of ours that holds anything but fill files is not ours to empty, and stays.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/folder_handle.h"

namespace crds {

namespace platform {
class FolderLock;
}

struct LeftoverCleanup {
    std::vector<std::filesystem::path> removed;
    std::vector<std::string> kept;      // folders of ours left as they were, each with why
    std::filesystem::path runningWipe;  // a working folder held by a wipe still running
    std::string searchFailed;           // why the folder could not be searched, if it could not
};

// True for a name a fill file of ours has: the prefix and six digits.
bool IsFillFileName(const std::filesystem::path& name);
// True for a name a working folder of ours has: the prefix and 32 lowercase hexadecimal
// digits.
bool IsWipeFolderName(const std::filesystem::path& name);

// Removes the fill files and the marker of the working folder held as `folder` (made as
// `name` in `place`), then the folder itself; `lock`, when given, is let go just before
// the marker goes. The handle is let go. Flushing `place` is the caller's. Empty when it
// is gone; otherwise what could not be removed, a line each. `filesRemoved`, when given,
// counts the fill files removed.
std::vector<std::string> RemoveFillFolder(const FolderHandle& place,
                                          const std::filesystem::path& name,
                                          std::shared_ptr<const FolderHandle>& folder,
                                          platform::FolderLock* lock,
                                          std::size_t* filesRemoved = nullptr);

// Looks for working folders of earlier wipes directly in `place` and removes those no
// wipe holds. `removed` is called for each one as soon as it is gone.
LeftoverCleanup RemoveLeftoverFillFolders(
    const FolderHandle& place,
    const std::function<void(const std::filesystem::path&)>& removed = {});

}  // namespace crds

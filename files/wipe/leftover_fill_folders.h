#pragma once
// Working folders that earlier free-space wipes left behind when they were killed: found
// by their name in the folder a wipe runs in, and removed with their fill. A folder
// whose lock is held belongs to a wipe still running; one that holds anything but fill
// files is not ours to empty, and stays.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace crds {

struct LeftoverCleanup {
    std::vector<std::filesystem::path> removed;
    std::vector<std::string> kept;      // folders left as they were, each with why
    std::filesystem::path runningWipe;  // a working folder held by a wipe still running
    std::string searchFailed;           // why the folder could not be searched, if it could not
};

// True for a name a fill file of ours has: the prefix and six digits.
bool IsFillFileName(const std::filesystem::path& name);
// True for a name a working folder of ours has: the prefix and a number.
bool IsWipeFolderName(const std::filesystem::path& name);

// Removes the fill files of `workFolder` and the folder itself, and flushes its parent.
// Empty when it is gone; otherwise what could not be removed, a line each.
std::vector<std::string> RemoveFillFolder(const std::filesystem::path& workFolder);

// Looks for working folders of earlier wipes directly in `folder` and removes those no
// wipe holds. `removed` is called for each one as soon as it is gone.
LeftoverCleanup RemoveLeftoverFillFolders(
    const std::filesystem::path& folder,
    const std::function<void(const std::filesystem::path&)>& removed = {});

}  // namespace crds

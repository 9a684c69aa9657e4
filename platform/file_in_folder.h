#pragma once
// A file found inside a folder that the walk opened: the folder walk hands these to the
// deletion run, so that nothing on the way to the file is looked up by name again. The
// folder may have been let go since (a walk holds only so many open); it is then opened
// again inside its parent and must be the folder walked (see walked_folder.h).

#include <filesystem>
#include <memory>

#include "platform/walked_folder.h"

namespace crds {

struct FileInFolder {
    std::shared_ptr<const WalkedFolder> folder;
    std::filesystem::path name;  // bare name inside the folder
    std::filesystem::path path;  // the whole path, as messages show it
};

}  // namespace crds

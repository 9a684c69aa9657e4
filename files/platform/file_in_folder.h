#pragma once
// A file found inside a folder that is held open: the folder walk hands these to the
// deletion run, so that nothing on the way to the file is looked up by name again.

#include <filesystem>
#include <memory>

#include "engine/folder_handle.h"

namespace crds {

struct FileInFolder {
    std::shared_ptr<const FolderHandle> folder;
    std::filesystem::path name;  // bare name inside the folder
    std::filesystem::path path;  // the whole path, as messages show it
};

}  // namespace crds

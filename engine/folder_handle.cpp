#include "engine/folder_handle.h"

namespace crds {

namespace fs = std::filesystem;

fs::path FolderHandle::PathOf(const fs::path& name) const {
    // Built by concatenation, so that the folder is shown exactly as it was given.
    if (path_.empty())
        return name;
    auto text = path_.native();
    if (text.back() != fs::path::preferred_separator && text.back() != '/')
        text += fs::path::preferred_separator;
    return fs::path(text + name.native());
}

}  // namespace crds

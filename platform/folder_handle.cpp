/*
 * Joins a folder path and a name by plain string concatenation, adding a separator only when the
 * folder does not already end in one.
 */
#include "platform/folder_handle.h"

namespace crds {

namespace fs = std::filesystem;

fs::path FolderHandle::JoinedPath(const fs::path& folder, const fs::path& name) {
    if (folder.empty())
        return name;
    auto text = folder.native();
    if (text.back() != fs::path::preferred_separator && text.back() != '/')
        text += fs::path::preferred_separator;
    return fs::path(text + name.native());
}

}  // namespace crds

/*
 * Lists the bare names of entries directly in one folder that are files, or links leading to
 * files, and whose names match a wildcard pattern.
 */
#include "files/walk/list_folder_files.h"

#include <system_error>

#include "files/walk/wildcard_match.h"
#include "platform/file_services.h"
#include "platform/path_text.h"

namespace crds {

namespace fs = std::filesystem;

std::vector<fs::path> ListFolderFiles(const fs::path& folder, std::string_view pattern) {
    std::vector<fs::path> names;
    // A separator can never appear in a bare name, so the empty list returns before the folder is
    // read.
    if (pattern.find('/') != std::string_view::npos)
        return names;
#ifdef _WIN32
    if (pattern.find('\\') != std::string_view::npos)
        return names;
#endif
    const WildcardPattern wildcard(pattern);
    for (auto& entry : platform::ListDirectoryTypes(folder)) {
        if (entry.type == EntryKind::Symlink) {
            // Listed as itself when it leads to a file: the run then removes the link.
            std::error_code ec;
            // fs::status follows the link; a dangling link sets ec and gives a status that is not
            // a regular file, so it is skipped without raising.
            if (!fs::is_regular_file(fs::status(folder / entry.name, ec)))
                continue;
        } else if (entry.type != EntryKind::Regular) {
            continue;
        }
        if (wildcard.Matches(PathUtf8(entry.name)))
            names.push_back(std::move(entry.name));
    }
    return names;
}

}  // namespace crds

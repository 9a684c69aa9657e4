#pragma once
// A listed path taken apart the way the deletion run needs it: split at every
// separator of the platform ('/' on POSIX, '\' on Windows), the folder being every
// part but the last, each followed by the separator, and the name the last part.
// Plain text work, so that what is renamed is exactly the listed path's last part.

#include <filesystem>
#include <string>
#include <vector>

namespace crds {

using PathString = std::filesystem::path::string_type;

// Every part between separators, empty ones included ("/a/b" gives "", "a", "b"; a
// path without a separator gives itself; the empty path gives one empty part).
std::vector<PathString> SplitAtSeparator(const PathString& path);

struct ListedPath {
    PathString folder;  // ends in the separator; empty when the path holds none
    PathString name;    // the last part (empty when the path ends in a separator)
};

ListedPath SplitListedPath(const std::filesystem::path& path);

// A bare name as the engine's text (UTF-16) and back. On POSIX names are UTF-8 bytes;
// a byte sequence that is no UTF-8 becomes U+FFFD, which the engine reads as '?'.
std::u16string NameText(const PathString& name);
PathString NativeName(std::u16string_view text);

}  // namespace crds

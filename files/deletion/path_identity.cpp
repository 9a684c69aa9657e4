#include "files/deletion/path_identity.h"

#include <set>
#include <system_error>

namespace crds {

namespace fs = std::filesystem;

fs::path PathIdentity(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error)
        absolute = path;
    return absolute.lexically_normal();
}

void DropRepeatedPaths(std::vector<fs::path>& paths) {
    std::set<fs::path> seen;
    std::erase_if(
        paths, [&seen](const fs::path& path) { return !seen.insert(PathIdentity(path)).second; });
}

}  // namespace crds

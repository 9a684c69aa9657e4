#ifndef _WIN32

#include <fcntl.h>
#include <unistd.h>

#include "files/platform/folder_access.h"

namespace crds::platform {

bool MayCreateIn(const std::filesystem::path& folder) noexcept {
    // The effective ids decide, as they will when the file is made.
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace crds::platform

#endif  // _WIN32

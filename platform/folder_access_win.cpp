// Windows answers access questions reliably only by trying: any folder is taken as one
// we may write to, and a refusal later is reported as such.
#ifdef _WIN32

#include <windows.h>

#include "platform/folder_access.h"

namespace crds::platform {

bool MayCreateIn(const std::filesystem::path& folder) noexcept {
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::size_t FoldersToHoldOpen() noexcept {
    // Handles have no per-process limit worth the name; a bound keeps the run's use of
    // them as on POSIX.
    return 4096;
}

}  // namespace crds::platform

#endif  // _WIN32

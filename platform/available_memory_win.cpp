// Available memory on Windows: the physical memory the system can hand out now.
#ifdef _WIN32

#include <windows.h>

#include "platform/available_memory.h"

namespace crds {

std::optional<std::uint64_t> AvailableMemory() noexcept {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!::GlobalMemoryStatusEx(&status))
        return std::nullopt;
    return status.ullAvailPhys;
}

}  // namespace crds

#endif  // _WIN32

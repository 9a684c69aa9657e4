// Available memory on Linux: the kernel's estimate of what can be taken without
// swapping (MemAvailable), less where the process's control group allows less (cgroup
// v2 memory.max, or v1 memory.limit_in_bytes, at every level up to the root). Other
// POSIX systems fall back to the free physical pages.
#ifndef _WIN32

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/available_memory.h"

namespace crds {

namespace {

namespace fs = std::filesystem;

#ifdef __linux__

std::optional<std::uint64_t> ReadNumber(const fs::path& path) {
    std::ifstream in(path);
    std::uint64_t value = 0;
    if (!(in >> value))
        return std::nullopt;  // missing, or "max"
    return value;
}

std::optional<std::uint64_t> MemAvailable() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    while (in >> key >> kib) {
        std::getline(in, unit);
        if (key == "MemAvailable:")
            return kib * 1024;
    }
    return std::nullopt;
}

// The room left under the limits of the control group at `group` and every group
// above it, in the hierarchy mounted at `root`.
std::optional<std::uint64_t> GroupRoom(const fs::path& root, std::string group, const char* limit,
                                       const char* usage) {
    std::optional<std::uint64_t> room;
    for (;;) {
        const fs::path folder = root / fs::path(group).relative_path();
        const auto max = ReadNumber(folder / limit);
        const auto used = ReadNumber(folder / usage);
        if (max && used) {
            const std::uint64_t left = *max > *used ? *max - *used : 0;
            room = room ? std::min(*room, left) : left;
        }
        if (group.empty() || group == "/")
            return room;
        const std::size_t slash = group.rfind('/');
        group = slash == std::string::npos || slash == 0 ? "/" : group.substr(0, slash);
    }
}

std::optional<std::uint64_t> ControlGroupRoom() {
    std::ifstream in("/proc/self/cgroup");
    std::optional<std::uint64_t> room;
    for (std::string line; std::getline(in, line);) {
        // "0::/path" for cgroup v2, "4:memory:/path" for the v1 memory controller.
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string group = line.substr(second + 1);
        std::optional<std::uint64_t> here;
        if (controllers.empty())
            here = GroupRoom("/sys/fs/cgroup", group, "memory.max", "memory.current");
        else if (controllers == "memory" || controllers.find("memory,") != std::string::npos ||
                 controllers.find(",memory") != std::string::npos)
            here = GroupRoom("/sys/fs/cgroup/memory", group, "memory.limit_in_bytes",
                             "memory.usage_in_bytes");
        if (here)
            room = room ? std::min(*room, *here) : *here;
    }
    return room;
}

#endif  // __linux__

}  // namespace

std::optional<std::uint64_t> AvailableMemory() noexcept {
    try {
#ifdef __linux__
        std::optional<std::uint64_t> available = MemAvailable();
        if (const auto room = ControlGroupRoom())
            available = available ? std::min(*available, *room) : *room;
        if (available)
            return available;
#endif
#ifdef _SC_AVPHYS_PAGES
        const long pages = ::sysconf(_SC_AVPHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0)
            return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
#endif
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace crds

#endif  // _WIN32

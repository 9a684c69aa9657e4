#pragma once
// Runs an action in a child process, for faults that must not reach the test itself:
// a lower user ("nobody", for permission checks that root would pass), a file size
// limit (RLIMIT_FSIZE with SIGXFSZ ignored, so a write that passes it fails with EFBIG
// half way instead of killing the process), an address-space limit, an open-file limit
// (RLIMIT_NOFILE, passed on to the programs the child starts). The child's text
// comes back through a pipe; a child that fails to set up, crashes or overruns its
// time gives nullopt.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace crds::test {

inline constexpr uid_t kNobody = 65534;

struct ChildLimits {
    bool asNobody = false;                      // needs root; drops to "nobody" first
    std::optional<std::uint64_t> maxFileSize;   // RLIMIT_FSIZE in bytes
    std::optional<std::uint64_t> addressSpace;  // RLIMIT_AS in bytes
    std::optional<std::uint64_t> openFiles;     // RLIMIT_NOFILE, soft and hard
    std::chrono::seconds timeout{20};
};

std::optional<std::string> RunInChildProcess(const ChildLimits& limits,
                                             const std::function<std::string()>& action);

// Permission checks mean nothing to root, who reads and writes everything. Run as root,
// this hands `folder` (and all below it) to "nobody" and runs the action in a child
// under that user; otherwise it runs the action here. Gives nullopt when the child
// could not drop its rights.
std::optional<std::string> RunUnprivileged(const std::filesystem::path& folder,
                                           const std::function<std::string()>& action);

}  // namespace crds::test

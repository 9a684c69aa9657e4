#pragma once
// How many names a file has. A file with more than one hard link shows the same
// content under names that were not listed, so rewriting it would destroy more than
// the user asked for.

#include <cstdint>
#include <filesystem>

namespace crds {

// The link count of the path itself (a symbolic link is not followed); 0 when it
// cannot be read. Never throws.
std::uint64_t LinkCount(const std::filesystem::path& path) noexcept;

}  // namespace crds

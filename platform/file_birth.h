#pragma once
// When a file was made, as its file system keeps it: what tells a file from a newer one
// that was given the same inode number after the first was deleted (ext4 hands a freed
// number out again at once).

#include <cstdint>
#include <filesystem>

#include "platform/folder_handle.h"

namespace crds::platform {

// The birth time of `name` in `folder` (never following a link), in nanoseconds since
// 1970; 0 when the file system does not keep one, the name cannot be looked at, or the
// identity alone tells files apart (Windows). Never throws.
std::uint64_t BirthTime(const FolderHandle& folder, const std::filesystem::path& name) noexcept;

}  // namespace crds::platform

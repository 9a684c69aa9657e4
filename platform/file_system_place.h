#pragma once
// Which file system holds a path: where it is mounted and what type it is, so that a
// message can name it ("btrfs at /mnt/data") and a command can be given for it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/folder_handle.h"

namespace crds::platform {

struct FileSystemPlace {
    std::filesystem::path mountPoint;  // the folder the file system is mounted at
    std::string type;                  // as the system names it ("ext4", "btrfs"); may be empty
};

// The file system of `path` (which must exist; links are followed). Raises
// crds::RuntimeError when it cannot be found out.
FileSystemPlace FileSystemOf(const std::filesystem::path& path);

// The file system of the folder held open: the one its handle leads to, wherever the
// folder is now. The mount point stays empty when it cannot be found from there.
FileSystemPlace FileSystemOf(const FolderHandle& folder);

// The bytes this user may still write on the file system of a folder held open;
// nothing when it cannot be found out. Never throws.
std::optional<std::uint64_t> AvailableBytes(const FolderHandle& folder) noexcept;

}  // namespace crds::platform

#pragma once
// ListFolderFiles: the names of the files directly inside one folder that match a
// wildcard pattern (see wildcard_match.h).

#include <filesystem>
#include <string_view>
#include <vector>

namespace crds {

// Bare names (no folder) in byte order of the names, so every run lists alike; empty
// when nothing matches. Files are plain, read-only and hidden files (no file is a system
// file on POSIX; on Windows those are listed too), and symbolic links whose target is a
// file, listed as the link itself. Folders, links to folders, dangling links, FIFOs,
// sockets and devices are never listed. The pattern is compared with each bare name and
// is never part of a path, so a pattern holding a separator matches nothing.
// Raises RuntimeError when the folder cannot be read. Does not pump events.
std::vector<std::filesystem::path> ListFolderFiles(const std::filesystem::path& folder,
                                                   std::string_view pattern);

}  // namespace crds

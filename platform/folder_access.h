#pragma once
// Whether this process may make files in a folder, asked before suggesting it as a place
// to work in (the root of a file system usually belongs to the administrator); and how
// many folders a walk may hold open at once.

#include <cstddef>
#include <filesystem>

namespace crds::platform {

// True when a file could be created in `folder` as far as permissions tell; never throws.
bool MayCreateIn(const std::filesystem::path& folder) noexcept;

// How many folders a folder walk may keep open (see walked_folder.h): a quarter of what
// the process may have open, the rest left to the run's own files, jobs and libraries.
std::size_t FoldersToHoldOpen() noexcept;

}  // namespace crds::platform

#pragma once
// Whether the current user may do to a listed file what a deletion does: rename it in
// its folder, rewrite it and delete it. Asked before anything is done, so that a check
// can say so; the deletion itself still meets whatever the system decides.

#include <filesystem>
#include <string>

#include "platform/folder_handle.h"

namespace crds::platform {

// Why the file at `path` (not following a link) could not be renamed, rewritten or
// deleted, in a few words ("no write access to the folder"); empty when nothing stands
// in the way or nothing is known. Never throws.
std::string WhyNotPermitted(const std::filesystem::path& path) noexcept;

// The same for the file `name` (a bare name) inside a folder held open, looked at there
// alone, as the deletion does: a path beyond the system's limit is no obstacle.
std::string WhyNotPermitted(const FolderHandle& folder, const std::filesystem::path& name) noexcept;

}  // namespace crds::platform

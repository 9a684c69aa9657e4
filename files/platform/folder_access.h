#pragma once
// Whether this process may make files in a folder, asked before suggesting it as a place
// to work in (the root of a file system usually belongs to the administrator).

#include <filesystem>

namespace crds::platform {

// True when a file could be created in `folder` as far as permissions tell; never throws.
bool MayCreateIn(const std::filesystem::path& folder) noexcept;

}  // namespace crds::platform

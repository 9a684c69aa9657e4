#pragma once
// Extended attributes (POSIX) and alternate data streams (Windows) carry content of
// their own: where a download came from, a thumbnail, a tag. Before a file is deleted
// each one is overwritten with random bytes of the same length, flushed, and then
// removed, so that this content is not left behind with the file.

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/file_io.h"

namespace crds::platform {

struct AttributesResult {
    std::size_t destroyed = 0;  // overwritten, flushed and removed
    std::string failure;        // empty, or what could not be done and to which attribute
};

// Destroys every attribute of the open file that holds user content. System attributes
// (access lists, security labels) hold none and are left to go with the file. `shown`
// names the file in the failure text. Never throws.
AttributesResult DestroyExtendedAttributes(NativeFile file,
                                           const std::filesystem::path& shown) noexcept;

}  // namespace crds::platform

#pragma once
// Paths made from the command line's UTF-8 text (platform/console.h), on every
// platform, with Windows' '/' taken as the separator it also is.

#include <filesystem>
#include <string>

namespace crds::cli {

// The path a UTF-8 argument names.
std::filesystem::path ArgumentPath(const std::string& text);

}  // namespace crds::cli

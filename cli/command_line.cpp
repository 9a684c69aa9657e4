/*
 * Builds a path from one UTF-8 command-line argument.
 */
#include "cli/command_line.h"

namespace crds::cli {

std::filesystem::path ArgumentPath(const std::string& text) {
#ifdef _WIN32
    // A u8string makes Windows read the bytes as UTF-8 rather than as the local code page.
    std::filesystem::path path(std::u8string(text.begin(), text.end()));
    path.make_preferred();
    return path;
#else
    return std::filesystem::path(text);
#endif
}

}  // namespace crds::cli

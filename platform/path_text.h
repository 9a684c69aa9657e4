#pragma once
// Paths as UTF-8 text for matching, and the folder-list spelling of a folder (ending in
// the separator) with the way back, so that paths are built by plain concatenation.

#include <filesystem>
#include <string>

namespace crds {

inline std::string PathUtf8(const std::filesystem::path& path) {
#ifdef _WIN32
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.native();
#endif
}

inline bool EndsInSeparator(const std::filesystem::path& path) {
    const auto& text = path.native();
    return !text.empty() &&
           (text.back() == std::filesystem::path::preferred_separator || text.back() == '/');
}

// The folder-list entry of a folder: the folder followed by the separator, always (a
// root "/" becomes "//"; whoever builds list items repairs that where it must).
inline std::filesystem::path::string_type FolderEntry(const std::filesystem::path& folder) {
    return folder.native() + std::filesystem::path::preferred_separator;
}

}  // namespace crds

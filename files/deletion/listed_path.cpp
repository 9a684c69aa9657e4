/*
 * Splits native path strings by a plain text search for the platform separator, and converts bare
 * names between native form and the engine's UTF-16.
 */
#include "files/deletion/listed_path.h"

#include "engine/codepage.h"

namespace crds {

namespace fs = std::filesystem;

std::vector<PathString> SplitAtSeparator(const PathString& path) {
    std::vector<PathString> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = path.find(fs::path::preferred_separator, start);
        if (at == PathString::npos) {
            parts.push_back(path.substr(start));
            return parts;
        }
        parts.push_back(path.substr(start, at - start));
        // Stepping over just the one separator keeps empty parts, so "a//b" yields "a", "", "b".
        start = at + 1;
    }
}

ListedPath SplitListedPath(const fs::path& path) {
    const std::vector<PathString> parts = SplitAtSeparator(path.native());
    ListedPath split;
    // Every part but the last is put back with its separator, so "/a/b" gives the folder "/a/" and
    // the name "b".
    for (std::size_t j = 0; j + 1 < parts.size(); ++j) {
        split.folder += parts[j];
        split.folder += fs::path::preferred_separator;
    }
    split.name = parts.back();
    return split;
}

std::u16string NameText(const PathString& name) {
#ifdef _WIN32
    // On Windows each UTF-16 unit is copied as it is.
    return std::u16string(name.begin(), name.end());
#else
    return Utf8ToUtf16(name);
#endif
}

PathString NativeName(std::u16string_view text) {
#ifdef _WIN32
    return PathString(text.begin(), text.end());
#else
    return Utf16ToUtf8(text);
#endif
}

}  // namespace crds

/*
 * Collapses the doubled separator that a root leaves in a built path: on Windows each ":\\" loses
 * one backslash, and on POSIX a leading "//" loses one slash.
 */
#include "files/walk/drive_root_repair.h"

namespace crds {

std::filesystem::path::string_type RepairDriveRoot(std::filesystem::path::string_type path) {
#ifdef _WIN32
    constexpr std::wstring_view kDoubled = L":\\\\";
    for (std::size_t at = path.find(kDoubled); at != std::wstring::npos;
         at = path.find(kDoubled, at + 2)) {
        path.erase(at + 1, 1);
    }
#else
    if (path.starts_with("//"))
        path.erase(0, 1);
#endif
    return path;
}

}  // namespace crds

// The volume's mount path (a drive root or a mounted folder) and its file system's name.
#ifdef _WIN32

#include <windows.h>

#include <string>
#include <system_error>
#include <vector>

#include "platform/file_system_place.h"
#include "platform/runtime_error.h"
#include "platform/system_error.h"

namespace crds::platform {

namespace fs = std::filesystem;

FileSystemPlace FileSystemOf(const fs::path& path) {
    std::vector<wchar_t> mount(32768);
    if (!::GetVolumePathNameW(path.c_str(), mount.data(), static_cast<DWORD>(mount.size()))) {
        const auto text = path.u8string();
        throw RuntimeError(ErrorNumber::PathFileAccess,
                           "Cannot find the volume: " + std::string(text.begin(), text.end()) +
                               " (" + SystemErrorText(::GetLastError()) + ")");
    }
    FileSystemPlace place{fs::path(mount.data()), {}};
    wchar_t name[MAX_PATH + 1] = {};
    if (::GetVolumeInformationW(mount.data(), nullptr, 0, nullptr, nullptr, nullptr, name,
                                MAX_PATH + 1)) {
        const auto text = fs::path(name).u8string();
        place.type.assign(text.begin(), text.end());
    }
    return place;
}

FileSystemPlace FileSystemOf(const FolderHandle& folder) {
    return FileSystemOf(folder.path());  // the held handle keeps the folder there
}

std::optional<std::uint64_t> AvailableBytes(const FolderHandle& folder) noexcept {
    // The held folder stays where it was opened.
    std::error_code error;
    const fs::space_info space =
        fs::space(folder.path().empty() ? fs::path(".") : folder.path(), error);
    if (error)
        return std::nullopt;
    return static_cast<std::uint64_t>(space.available);
}

}  // namespace crds::platform

#endif  // _WIN32

// The state folder on Windows: %LOCALAPPDATA%\crds, which the profile already keeps to
// its user; made when missing, and never a reparse point at its own name.
#ifdef _WIN32

#include <windows.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/long_path.h"
#include "platform/runtime_error.h"
#include "platform/state_folder.h"
#include "platform/system_error.h"

namespace crds::platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Refuse(const fs::path& path, const std::string& why) {
    const auto text = path.u8string();
    throw RuntimeError(
        ErrorNumber::PathFileAccess,
        "Cannot use the state folder " + std::string(text.begin(), text.end()) + ": " + why);
}

}  // namespace

fs::path StateFolderPath() {
    const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || local[0] == L'\0')
        return {};
    return fs::path(local) / L"crds";
}

std::shared_ptr<const FolderHandle> OpenStateFolder(bool create) {
    const fs::path path = StateFolderPath();
    if (path.empty())
        Refuse(path, "LOCALAPPDATA is not set");
    const DWORD attributes = ::GetFileAttributesW(LongPathForm(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD err = ::GetLastError();
        if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND)
            Refuse(path, SystemErrorText(err));
        if (!create)
            return nullptr;
        // The folders above it too, where the profile's own is missing.
        std::error_code error;
        fs::create_directories(path, error);
        if (error)
            Refuse(path, error.message());
    } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
               (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        Refuse(path, "it is no folder");
    }
    return FolderHandle::Open(path, false);
}

std::uint64_t ProcessId() {
    return ::GetCurrentProcessId();
}

}  // namespace crds::platform

#endif  // _WIN32

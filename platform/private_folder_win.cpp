// Private folders on Windows: made with an access list that lets in their owner alone;
// the held handle does not share delete, so the folder stays where it was made and
// names inside it are reached through its path, as everywhere in the Windows layer.
#ifdef _WIN32

// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#include <system_error>
#include <vector>

#include "platform/long_path.h"
#include "platform/path_text.h"
#include "platform/private_folder.h"
#include "platform/runtime_error.h"
#include "platform/system_error.h"

namespace crds::platform {

namespace fs = std::filesystem;

namespace {

std::string Failure(DWORD err, const fs::path& path) {
    return SystemErrorText(err) + ": " + PathUtf8(path);
}

// The process token's user and its default owner for new objects (for an elevated
// administrator the Administrators group): a folder it made carries one of them.
bool IsOwnSid(PSID owner) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    bool own = false;
    for (const TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
        DWORD size = 0;
        ::GetTokenInformation(token, kind, nullptr, 0, &size);
        std::vector<BYTE> buffer(size);
        if (size == 0 || !::GetTokenInformation(token, kind, buffer.data(), size, &size))
            continue;
        const PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                           : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
        own = own || ::EqualSid(owner, sid);
    }
    ::CloseHandle(token);
    return own;
}

}  // namespace

bool MakePrivateFolder(const FolderHandle& parent, const fs::path& name) {
    const fs::path path = parent.PathOf(name);
    // Full access for the owner, inherited by what is made inside; nothing for others.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes{static_cast<DWORD>(sizeof(SECURITY_ATTRIBUTES)), nullptr, FALSE};
    if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:P(A;OICI;FA;;;OW)", SDDL_REVISION_1, &descriptor, nullptr))
        attributes.lpSecurityDescriptor = descriptor;
    const BOOL made = ::CreateDirectoryW(LongPathForm(path).c_str(), &attributes);
    const DWORD err = ::GetLastError();
    if (descriptor != nullptr)
        ::LocalFree(descriptor);
    if (made)
        return true;
    if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS)
        return false;
    throw RuntimeError(ErrorNumber::PathFileAccess,
                       "Cannot make the folder: " + Failure(err, path));
}

std::string NotPrivate(const FolderHandle& folder, const FolderHandle& parent) {
    BY_HANDLE_FILE_INFORMATION own{}, above{};
    if (!::GetFileInformationByHandle(folder.native(), &own))
        return "its status cannot be read (" + Failure(::GetLastError(), folder.path()) + ")";
    if ((own.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (own.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return "it is no folder";
    if (!::GetFileInformationByHandle(parent.native(), &above) ||
        above.dwVolumeSerialNumber != own.dwVolumeSerialNumber)
        return "it is on another file system";
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(LongPathForm(folder.path()).c_str(), SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                                &descriptor) != ERROR_SUCCESS)
        return "its owner cannot be read";
    const bool ours = owner != nullptr && IsOwnSid(owner);
    ::LocalFree(descriptor);
    return ours ? std::string() : std::string("it belongs to another user");
}

fs::path CurrentPath(const FolderHandle& folder) {
    return folder.path();  // the held handle keeps it there
}

fs::path CurrentPath(const FolderHandle& parent, const fs::path& name, const FolderHandle&) {
    return parent.PathOf(name);  // the held handle keeps the folder there
}

std::string RemoveFileIn(const FolderHandle& folder, const fs::path& name) {
    const fs::path path = folder.PathOf(name);
    if (::DeleteFileW(LongPathForm(path).c_str()))
        return {};
    const DWORD err = ::GetLastError();
    if (err == ERROR_FILE_NOT_FOUND)
        return {};
    return Failure(err, path);
}

std::string RemoveEmptyFolder(const FolderHandle& parent, const fs::path& name,
                              std::shared_ptr<const FolderHandle>& folder) {
    if (!folder)
        return {};
    folder.reset();
    const fs::path path = parent.PathOf(name);
    if (::RemoveDirectoryW(LongPathForm(path).c_str()))
        return {};
    const DWORD err = ::GetLastError();
    if (err == ERROR_FILE_NOT_FOUND)
        return {};
    return Failure(err, path);
}

}  // namespace crds::platform

#endif  // _WIN32

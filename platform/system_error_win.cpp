/*
 * Maps Win32 error codes to RuntimeError numbers and messages of the form "what: path", with the
 * path in UTF-8. The kind of operation decides between a missing file and a missing path, and
 * whether a sharing or lock violation adds that the file is in use. Codes with no mapping become a
 * generic access error that quotes the system's text.
 */
#ifdef _WIN32

#include <windows.h>

#include <string>
#include <system_error>

#include "platform/path_text.h"
#include "platform/runtime_error.h"
#include "platform/system_error.h"

namespace crds {

namespace {

[[noreturn]] void Raise(ErrorNumber number, const char* what, const std::filesystem::path& path) {
    throw RuntimeError(number, std::string(what) + ": " + PathUtf8(path));
}

}  // namespace

void RaiseSystemError(DWORD err, const std::filesystem::path& path, FailedOn on) {
    // Raise never returns, so each case ends at its Raise without a break.
    switch (err) {
        case ERROR_FILE_NOT_FOUND:
            if (on == FailedOn::Folder)
                Raise(ErrorNumber::PathNotFound, "Path not found", path);
            Raise(ErrorNumber::FileNotFound, "File not found", path);
        // A bad name, drive or network path, and a directory name where one was expected, all read
        // as Path not found.
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_DIRECTORY:
            Raise(ErrorNumber::PathNotFound, "Path not found", path);
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            Raise(ErrorNumber::FileAlreadyExists, "File already exists", path);
        case ERROR_ACCESS_DENIED:
            Raise(ErrorNumber::PermissionDenied, "Permission denied", path);
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            // Another program holds the file. Its name is then simply not ours to
            // change; its content being refused is worth saying why.
            if (on == FailedOn::Content)
                Raise(ErrorNumber::PermissionDenied, "Permission denied (the file is in use)",
                      path);
            Raise(ErrorNumber::PermissionDenied, "Permission denied", path);
        case ERROR_WRITE_PROTECT:
            Raise(ErrorNumber::PermissionDenied, "Permission denied (write-protected)", path);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            Raise(ErrorNumber::DiskFull, "Disk full", path);
        case ERROR_FILE_TOO_LARGE:
            Raise(ErrorNumber::FileTooLarge, "File too large", path);
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            Raise(ErrorNumber::OutOfMemory, kOutOfMemoryText, path);
        default:
            throw RuntimeError(
                ErrorNumber::PathFileAccess,
                "Path/File access error: " + PathUtf8(path) + " (" + SystemErrorText(err) + ")");
    }
}

std::string SystemErrorText(DWORD err) {
    // system_category gives the system's message text for a Win32 code; the cast to int keeps its
    // bits.
    return std::system_category().message(static_cast<int>(err));
}

}  // namespace crds

#endif  // _WIN32

#pragma once
// The one place where the system's error codes (errno on POSIX, GetLastError on
// Windows) become the errors a user sees, e.g. "Permission denied: /home/me/a.txt".
// Every part of the platform layer raises through it, so that one failure reads the
// same wherever it happens.

#include <filesystem>
#include <string>

namespace crds {

#ifdef _WIN32
using SystemErrorCode = unsigned long;  // DWORD
#else
using SystemErrorCode = int;  // errno
#endif

// What the failed call was after. A few codes read differently for each: a missing
// folder is "Path not found" where a missing file is "File not found", and on Windows a
// file another program holds is "in use" when its content was wanted.
enum class FailedOn {
    Content,  // a file's bytes: opened, read, written, flushed
    Entry,    // a name in a folder: looked at, renamed, removed, its attributes
    Folder,   // a folder itself: opened, listed
};

// Raises RuntimeError with the error number and description for `code`, naming `path`.
[[noreturn]] void RaiseSystemError(SystemErrorCode code, const std::filesystem::path& path,
                                   FailedOn on);

// The system's own words for `code` ("No space left on device"), for the messages that
// quote them as they are.
std::string SystemErrorText(SystemErrorCode code);

}  // namespace crds

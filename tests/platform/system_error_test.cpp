// The words a user reads for each system error, wherever in the platform layer it
// happens, and where the same code reads differently for a file's content, a name in a
// folder and a folder.
#include "platform/system_error.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include <string>

#include "platform/runtime_error.h"

namespace crds {
namespace {

namespace fs = std::filesystem;

// One row of the table: a system code raised while working on one kind of target, with the error
// number and words that must come back. A code may appear in several rows because the words can
// depend on the target; for example, a not-found code reads "File not found" on content or an
// entry but "Path not found" on a folder.
struct Case {
    SystemErrorCode code;
    FailedOn on;
    ErrorNumber number;
    const char* what;  // the description before ": path"
};

// Aliases used in the table rows below.
constexpr FailedOn kContent = FailedOn::Content;
constexpr FailedOn kEntry = FailedOn::Entry;
constexpr FailedOn kFolder = FailedOn::Folder;

TEST(SystemError, EachCodeReadsAsTheUserIsToldIt) {
    const Case cases[] = {
#ifdef _WIN32
        {ERROR_FILE_NOT_FOUND, kContent, ErrorNumber::FileNotFound, "File not found"},
        {ERROR_FILE_NOT_FOUND, kEntry, ErrorNumber::FileNotFound, "File not found"},
        {ERROR_FILE_NOT_FOUND, kFolder, ErrorNumber::PathNotFound, "Path not found"},
        {ERROR_PATH_NOT_FOUND, kContent, ErrorNumber::PathNotFound, "Path not found"},
        {ERROR_DIRECTORY, kFolder, ErrorNumber::PathNotFound, "Path not found"},
        {ERROR_FILE_EXISTS, kEntry, ErrorNumber::FileAlreadyExists, "File already exists"},
        {ERROR_ALREADY_EXISTS, kEntry, ErrorNumber::FileAlreadyExists, "File already exists"},
        {ERROR_ACCESS_DENIED, kContent, ErrorNumber::PermissionDenied, "Permission denied"},
        {ERROR_SHARING_VIOLATION, kContent, ErrorNumber::PermissionDenied,
         "Permission denied (the file is in use)"},
        {ERROR_LOCK_VIOLATION, kContent, ErrorNumber::PermissionDenied,
         "Permission denied (the file is in use)"},
        {ERROR_SHARING_VIOLATION, kEntry, ErrorNumber::PermissionDenied, "Permission denied"},
        {ERROR_WRITE_PROTECT, kEntry, ErrorNumber::PermissionDenied,
         "Permission denied (write-protected)"},
        {ERROR_DISK_FULL, kContent, ErrorNumber::DiskFull, "Disk full"},
        {ERROR_HANDLE_DISK_FULL, kContent, ErrorNumber::DiskFull, "Disk full"},
        {ERROR_FILE_TOO_LARGE, kContent, ErrorNumber::FileTooLarge, "File too large"},
        {ERROR_OUTOFMEMORY, kContent, ErrorNumber::OutOfMemory, "Out of memory"},
#else
        {ENOENT, kContent, ErrorNumber::FileNotFound, "File not found"},
        {ENOENT, kEntry, ErrorNumber::FileNotFound, "File not found"},
        {ENOENT, kFolder, ErrorNumber::PathNotFound, "Path not found"},
        {ENOTDIR, kContent, ErrorNumber::PathNotFound, "Path not found"},
        {ELOOP, kFolder, ErrorNumber::PathNotFound, "Path not found"},
        {EEXIST, kEntry, ErrorNumber::FileAlreadyExists, "File already exists"},
        {ENOTEMPTY, kEntry, ErrorNumber::FileAlreadyExists, "File already exists"},
        {EACCES, kContent, ErrorNumber::PermissionDenied, "Permission denied"},
        {EPERM, kEntry, ErrorNumber::PermissionDenied, "Permission denied"},
        {EROFS, kEntry, ErrorNumber::PermissionDenied, "Permission denied (read-only file system)"},
        {ENOSPC, kContent, ErrorNumber::DiskFull, "Disk full"},
        {ENOSPC, kEntry, ErrorNumber::DiskFull, "Disk full"},
        {EDQUOT, kContent, ErrorNumber::DiskFull, "Disk full"},
        {EFBIG, kContent, ErrorNumber::FileTooLarge, "File too large"},
        {EIO, kContent, ErrorNumber::PathFileAccess, "Device I/O error"},
        {EIO, kFolder, ErrorNumber::PathFileAccess, "Device I/O error"},
        {EISDIR, kContent, ErrorNumber::PathFileAccess, "Not a regular file (folder)"},
        {ENOMEM, kContent, ErrorNumber::OutOfMemory, "Out of memory"},
        {EMFILE, kFolder, ErrorNumber::PathFileAccess, "Too many open folders"},
        {ENFILE, kContent, ErrorNumber::PathFileAccess, "Too many open files"},
#endif
    };
    // With a folder part, the check on the description covers the whole path as path.string()
    // writes it, including the native separator: "folder\name.txt" on Windows and
    // "folder/name.txt" elsewhere.
    const fs::path path = fs::path("folder") / "name.txt";
    for (const Case& c : cases) {
        // Several rows share a code or the same words, so the trace names each row by its words,
        // its numeric code and the integer value of its target.
        SCOPED_TRACE(std::string(c.what) + ", code " + std::to_string(c.code) + ", on " +
                     std::to_string(static_cast<int>(c.on)));
        try {
            // Every row is expected to throw. If the call returns, ADD_FAILURE records the row and
            // the loop goes on to the next one, where FAIL would end the whole test.
            RaiseSystemError(c.code, path, c.on);
            ADD_FAILURE() << "nothing raised";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), c.number);
            // The description is the row's words, then ": ", then the path. For the disk-full row
            // off Windows, it must equal "Disk full: folder/name.txt".
            EXPECT_EQ(error.description(), std::string(c.what) + ": " + path.string());
        }
    }
}

// A code with no words of its own names the path and says what the system says.
TEST(SystemError, AnyOtherCodeIsAnAccessErrorInTheSystemsWords) {
#ifdef _WIN32
    // No row of the table lists this code, so it has to fall to the general access error.
    const SystemErrorCode code = ERROR_INVALID_FUNCTION;
#else
    // No row of the table lists this code, so it has to fall to the general access error.
    const SystemErrorCode code = EXDEV;
#endif
    const fs::path path = "name.txt";
    // The fallback is checked on all three targets, since its number and its form must not change
    // with the target.
    for (const FailedOn on : {kContent, kEntry, kFolder}) {
        try {
            RaiseSystemError(code, path, on);
            ADD_FAILURE() << "nothing raised";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), ErrorNumber::PathFileAccess);
            const std::string said = error.description();
            // rfind starting at position 0 returns 0 only when the text begins with the prefix,
            // and npos otherwise, so this is a starts-with check.
            EXPECT_EQ(said.rfind("Path/File access error: name.txt (", 0), 0u) << said;
            // The text has the prefix ending in "(" and a closing ")", so being longer than the
            // text with empty parentheses means at least one character of the system's own words
            // stands between them.
            EXPECT_GT(said.size(), std::string("Path/File access error: name.txt ()").size());
            // The system's words are closed by a parenthesis that ends the description.
            EXPECT_EQ(said.back(), ')');
        }
    }
}

}  // namespace
}  // namespace crds

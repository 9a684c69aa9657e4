/*
 * Maps errno values to RuntimeError numbers and messages, with the path named through
 * DescribeFileError. The kind of operation decides between file and folder wording for missing
 * entries, link loops and descriptor limits. Codes with no mapping fall through to a generic
 * access error that quotes the system's own text.
 */
#ifndef _WIN32

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/file_io.h"
#include "platform/runtime_error.h"
#include "platform/system_error.h"

namespace crds {

namespace {

[[noreturn]] void Raise(ErrorNumber number, const char* what, const std::filesystem::path& path) {
    throw RuntimeError(number, DescribeFileError(what, path));
}

}  // namespace

void RaiseSystemError(int err, const std::filesystem::path& path, FailedOn on) {
    const bool folder = on == FailedOn::Folder;
    // Raise never returns, so each case ends at its Raise without a break; only ELOOP off a folder
    // and the default leave the switch.
    switch (err) {
        case ENOENT:
            if (folder)
                Raise(ErrorNumber::PathNotFound, "Path not found", path);
            Raise(ErrorNumber::FileNotFound, "File not found", path);
        case ENOTDIR:
            Raise(ErrorNumber::PathNotFound, "Path not found", path);
        case ELOOP:
            // O_NOFOLLOW met a link where a folder was to be opened: no folder is there.
            if (folder)
                Raise(ErrorNumber::PathNotFound, "Path not found", path);
            // An ELOOP met on a file's content or an entry goes on to the generic access error
            // with the system's text.
            break;
        case EEXIST:
        case ENOTEMPTY:
            Raise(ErrorNumber::FileAlreadyExists, "File already exists", path);
        case EACCES:
        case EPERM:
            Raise(ErrorNumber::PermissionDenied, "Permission denied", path);
        case EROFS:
            Raise(ErrorNumber::PermissionDenied, "Permission denied (read-only file system)", path);
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            Raise(ErrorNumber::DiskFull, "Disk full", path);
        case EFBIG:
            Raise(ErrorNumber::FileTooLarge, "File too large", path);
        case EIO:
            Raise(ErrorNumber::PathFileAccess, "Device I/O error", path);
        case EISDIR:
            // EISDIR is worded as the not-regular message for a directory, with no "what" prefix.
            throw RuntimeError(ErrorNumber::PathFileAccess,
                               DescribeNotRegular(EntryKind::Directory, path));
        case ENOMEM:
            Raise(ErrorNumber::OutOfMemory, kOutOfMemoryText, path);
        case EMFILE:
        case ENFILE:
            Raise(ErrorNumber::PathFileAccess,
                  folder ? "Too many open folders" : "Too many open files", path);
        default:
            break;
    }
    throw RuntimeError(
        ErrorNumber::PathFileAccess,
        DescribeFileError("Path/File access error", path) + " (" + SystemErrorText(err) + ")");
}

std::string SystemErrorText(int err) {
    // generic_category gives the strerror-style text for an errno value.
    return std::generic_category().message(err);
}

}  // namespace crds

#endif  // _WIN32

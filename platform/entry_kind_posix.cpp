/*
 * Maps the two POSIX ways of telling an entry's type, a stat mode and a listing's d_type, onto the
 * same EntryKind values, so callers compare one answer.
 */
#ifndef _WIN32

#include <dirent.h>
#include <sys/stat.h>

#include "platform/entry_kind.h"

namespace crds {

EntryKind KindOfMode(unsigned int mode) noexcept {
    if (S_ISREG(mode))
        return EntryKind::Regular;
    if (S_ISDIR(mode))
        return EntryKind::Directory;
    if (S_ISLNK(mode))
        return EntryKind::Symlink;
    if (S_ISFIFO(mode))
        return EntryKind::Fifo;
    if (S_ISSOCK(mode))
        return EntryKind::Socket;
    // Character and block devices are not told apart; both are Device.
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return EntryKind::Device;
    return EntryKind::Other;
}

EntryKind KindOfDirentType(unsigned char type) noexcept {
    switch (type) {
        case DT_REG:
            return EntryKind::Regular;
        case DT_DIR:
            return EntryKind::Directory;
        case DT_LNK:
            return EntryKind::Symlink;
        case DT_FIFO:
            return EntryKind::Fifo;
        case DT_SOCK:
            return EntryKind::Socket;
        case DT_CHR:
        case DT_BLK:
            return EntryKind::Device;
        // Missing here asks the caller to look at the entry itself. It does not mean the entry is
        // gone.
        case DT_UNKNOWN:
            return EntryKind::Missing;
        default:
            return EntryKind::Other;
    }
}

}  // namespace crds

#endif  // _WIN32

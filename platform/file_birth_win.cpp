// Windows needs no birth time: an NTFS file ID carries a sequence number that changes
// when the record is used for a new file, so the identity alone tells a newer file from
// a deleted one. (Creation times are no help either: Windows hands an old name's
// creation time to a new file made under it soon after, and file systems served
// through other layers give the time of the last change instead.)
#ifdef _WIN32

#include "platform/file_birth.h"

namespace crds::platform {

std::uint64_t BirthTime(const FolderHandle& /*folder*/,
                        const std::filesystem::path& /*name*/) noexcept {
    return 0;
}

}  // namespace crds::platform

#endif  // _WIN32

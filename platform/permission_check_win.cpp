// On Windows the deletion clears the read-only attribute itself, and access control
// lists are not read ahead: the deletion meets whatever the system decides.
#ifdef _WIN32

#include "platform/permission_check.h"

namespace crds::platform {

std::string WhyNotPermitted(const std::filesystem::path&) noexcept {
    return {};
}

std::string WhyNotPermitted(const FolderHandle&, const std::filesystem::path&) noexcept {
    return {};
}

}  // namespace crds::platform

#endif  // _WIN32

/*
 * On POSIX a descriptor is an int, and any negative value means none.
 */
#ifndef _WIN32

#include "platform/descriptor.h"

#include <unistd.h>

namespace crds {

bool Descriptor::valid() const noexcept {
    return native_ >= 0;
}

NativeDescriptor Descriptor::None() noexcept {
    return -1;
}

void Descriptor::Close(NativeDescriptor native) noexcept {
    if (native >= 0)
        (void)::close(native);
}

}  // namespace crds

#endif  // _WIN32

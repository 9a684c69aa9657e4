/*
 * On Windows both null and INVALID_HANDLE_VALUE count as no handle and are never closed. None
 * gives INVALID_HANDLE_VALUE.
 */
#ifdef _WIN32

#include "platform/descriptor.h"

#include <windows.h>

namespace crds {

bool Descriptor::valid() const noexcept {
    return native_ != nullptr && native_ != INVALID_HANDLE_VALUE;
}

NativeDescriptor Descriptor::None() noexcept {
    return INVALID_HANDLE_VALUE;
}

void Descriptor::Close(NativeDescriptor native) noexcept {
    if (native != nullptr && native != INVALID_HANDLE_VALUE)
        (void)::CloseHandle(native);
}

}  // namespace crds

#endif  // _WIN32

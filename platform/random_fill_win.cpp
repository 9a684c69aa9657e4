/*
 * Fills a buffer with random bytes from the system's preferred generator through BCryptGenRandom,
 * in slices of at most 2^30 bytes so each count fits the ULONG the call takes.
 */
#ifdef _WIN32

#include <windows.h>
// windows.h first: bcrypt.h relies on its types.
#include <bcrypt.h>

#include <algorithm>

#include "platform/random_fill.h"
#include "platform/runtime_error.h"

namespace crds {

void FillRandom(std::span<std::uint8_t> out) {
    constexpr std::size_t kSlice = std::size_t{1} << 30;  // ULONG count
    while (!out.empty()) {
        const std::size_t n = std::min(out.size(), kSlice);
        // A null algorithm handle with BCRYPT_USE_SYSTEM_PREFERRED_RNG asks for the system
        // generator; any status other than zero (success) raises.
        if (BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(n),
                            BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
            throw RuntimeError(ErrorNumber::PathFileAccess, "Random generator failed");
        out = out.subspan(n);
    }
}

}  // namespace crds

#endif  // _WIN32

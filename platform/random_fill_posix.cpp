#ifndef _WIN32

#include <openssl/rand.h>

#include <algorithm>
#include <climits>

#include "platform/random_fill.h"
#include "platform/runtime_error.h"

namespace crds {

void FillRandom(std::span<std::uint8_t> out) {
    // RAND_bytes takes an int count; large buffers go in slices.
    constexpr std::size_t kSlice = std::size_t{1} << 30;
    while (!out.empty()) {
        const std::size_t n = std::min(out.size(), kSlice);
        if (RAND_bytes(out.data(), static_cast<int>(n)) != 1)
            throw RuntimeError(ErrorNumber::PathFileAccess, "Random generator failed");
        out = out.subspan(n);
    }
}

}  // namespace crds

#endif  // _WIN32

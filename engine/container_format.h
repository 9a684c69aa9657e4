#pragma once
// The scrambled-file container:
//
//   offset          size  content                                           enciphered
//   0               63    identification banner                             no
//   63              1     n, the check-block length (32..255)               yes
//   64              n-1   rest of the check block (random bytes)            yes
//   63+n            L     extension of the source path, lower case, ANSI    yes
//   63+n+L          1     0, ending the extension                           yes
//   64+n+L          M     HE3 stream of the whole content                   yes
//   64+n+L+M        2     copies of check-block bytes n-2 and n-1           yes
//
// Everything after the banner is one cipher stream keyed once with key A and key B.
// The trailer lets a reader see wrong keys or a damaged file before trusting the data.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace crds {

inline constexpr std::string_view kBannerText =
    "Completely Remove Documents From Storage - scrambled file v1\r\n\x1a";
inline constexpr std::size_t kBannerSize = 63;
static_assert(kBannerText.size() == kBannerSize);

inline constexpr std::size_t kCheckBlockMin = 32;
inline constexpr std::size_t kCheckBlockMax = 255;
inline constexpr std::size_t kTrailerSize = 2;

// Cipher passes pump events and look at the cancel flag at every 5000th byte.
inline constexpr std::size_t kCheckpointInterval = 5000;

// The HE3 coder counts in signed 32 bits, and its stored form adds 4 bytes to the
// content: the largest content whose container can still be read back.
inline constexpr std::uint64_t kMaxContentSize = 0x7fffffffu - 4u;

}  // namespace crds

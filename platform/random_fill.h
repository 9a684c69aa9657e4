#pragma once
// Random bytes for overwriting, at disk speed: a cryptographic generator from a
// well-kept library (OpenSSL's DRBG on POSIX, the system's BCryptGenRandom on
// Windows), so that what is written cannot be predicted or compressed away. Not the
// engine's cipher, which runs at about a tenth of the speed of a disk.

#include <cstdint>
#include <span>

namespace crds {

// Fills `out` with random bytes; raises crds::RuntimeError when the generator fails.
void FillRandom(std::span<std::uint8_t> out);

}  // namespace crds

#pragma once
// Layout of an HE3 block and the checkpoint intervals both coders keep.

#include <cstddef>
#include <cstdint>

namespace crds::he3 {

// Identification strings: "HE3" CR for the coded form, "HE0" CR for the stored form.
inline constexpr std::uint8_t kCodedId[4] = {0x48, 0x45, 0x33, 0x0D};
inline constexpr std::uint8_t kStoredId[4] = {0x48, 0x45, 0x30, 0x0D};
inline constexpr std::size_t kIdSize = 4;

// Coded form header, little-endian fields.
inline constexpr std::size_t kCheckByteOffset = 4;   // XOR of the uncompressed bytes
inline constexpr std::size_t kLengthOffset = 5;      // n, signed 32-bit
inline constexpr std::size_t kValueCountOffset = 9;  // k, signed 16-bit
inline constexpr std::size_t kTableOffset = 11;      // k entries: value, code length

inline constexpr int kMinValueCount = 2;  // one value alone is always stored
inline constexpr int kMaxValueCount = 256;

// Checkpoints: the counting pass is the cheapest per byte, so it reports more often.
inline constexpr std::int32_t kCountCheckpointInterval = 1000;
inline constexpr std::int32_t kPassCheckpointInterval = 10000;

}  // namespace crds::he3

#pragma once
// HE3: the engine's static Huffman coder over byte values (coded and stored forms).

#include <cstdint>
#include <vector>

#include "engine/crypt_control.h"
#include "engine/crypt_status.h"

namespace crds {

// Replaces data with the HE3 block of its first `length` bytes. On cancel (control's
// cancel flag seen at a checkpoint) returns with data untouched.
void HuffmanEncode(std::vector<std::uint8_t>& data, std::int32_t length, CryptControl& control);

// Replaces data with the bytes restored from the HE3 block in its first `length`
// bytes. Raises RuntimeError (identification error 0x80040000, or subscript out of
// range for a corrupt block). Returns ChecksumError (5) on a check-byte mismatch, else
// Success, also on cancel, which returns with data untouched.
CryptStatusCode HuffmanDecode(std::vector<std::uint8_t>& data, std::int32_t length,
                              CryptControl& control);

inline constexpr const char* kHe3IdentificationText =
    "The data either was not compressed with HE3 or is corrupt (identification string not found)";

}  // namespace crds

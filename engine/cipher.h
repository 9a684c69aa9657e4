#pragma once
// Three chained permutation generators (463, 251, 181 entries) with ciphertext
// feedback. State lives in the object, so two streams never share anything.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace crds {

class Cipher {
public:
    // Key schedule. Key A must not be empty (RuntimeError InvalidArgument, nothing touched).
    void InitKeystream(std::span<const std::uint8_t> keyA, std::span<const std::uint8_t> keyB);
    // Same, with the keys converted through the ANSI code page.
    void InitKeystream(std::u16string_view keyA, std::u16string_view keyB);

    std::uint8_t NextKeystreamByte(std::uint8_t feedback);
    std::uint8_t EncryptByte(std::uint8_t plain);
    std::uint8_t DecryptByte(std::uint8_t cipher);

    // Whole-buffer forms, byte for byte the same as calling the single-byte forms in order.
    void EncryptBuffer(std::uint8_t* data, std::size_t count);
    void DecryptBuffer(std::uint8_t* data, std::size_t count);

    // (private state: tables, positions, FeedbackByte; see cipher.cpp)
};

}  // namespace crds

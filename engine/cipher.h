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

private:
    static constexpr std::size_t kSize1 = 463, kSize2 = 251, kSize3 = 181;
    struct Generators;  // the per-byte step, working on local copies of the positions

    // Each table is kept in consecutive copies, so that an index sum that may exceed
    // the table size addresses the right entry without a remainder (see cipher.cpp).
    alignas(64) std::uint16_t perm463_[4 * kSize1] = {};
    alignas(64) std::uint8_t perm251_[7 * kSize2] = {};
    alignas(64) std::uint8_t perm181_[7 * kSize3] = {};
    std::uint32_t i1_ = 0, j1_ = 0, i2_ = 0, j2_ = 0, i3_ = 0, j3_ = 0;
    std::uint8_t feedbackByte_ = 0;
};

}  // namespace crds

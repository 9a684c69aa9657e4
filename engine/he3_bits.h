#pragma once
// Little-endian word access and the LSB-first bit writer of the HE3 coders.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/he3_tree.h"

namespace crds::he3 {

inline std::uint64_t LoadLE64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

inline void StoreLE64(std::uint8_t* p, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

// Packs bits into bytes, first bit into bit 0. Bits gather in a 64-bit accumulator
// and leave it as whole bytes through one 8-byte store, so the buffer needs 8 bytes of
// room past the last byte written. Add() may be called while the accumulator holds at
// most 63 bits afterwards; Flush() leaves at most 7.
class BitWriter {
public:
    explicit BitWriter(std::uint8_t* out) : out_(out) {}

    // The count is kept 64 bits wide: a narrower one would be widened again before
    // every shift.
    void Add(std::uint64_t bits, std::uint64_t count) {
        acc_ |= bits << (count_ & 63);  // the mask is the shift's own: no instruction
        count_ += count;
    }

    void Flush() {
        StoreLE64(out_, acc_);
        out_ += count_ >> 3;
        acc_ >>= count_ & ~std::uint64_t{7};
        count_ &= 7;
    }

    // Any code up to 255 bits, in slices that keep the accumulator within bounds.
    void PutCode(const SymbolCode& code) {
        constexpr unsigned kSlice = 56;
        for (unsigned offset = 0; offset < code.length; offset += kSlice) {
            const unsigned count = std::min<unsigned>(kSlice, code.length - offset);
            Add(Slice(code, offset, count), count);
            Flush();
        }
    }

    // The byte that takes the next bit; every byte before it is complete.
    std::uint8_t* Position() const { return out_; }

    // Writes the pending partial byte (its unused high bits zero) and returns the end.
    std::uint8_t* Finish() {
        if (count_ > 0)
            *out_++ = static_cast<std::uint8_t>(acc_);
        acc_ = 0;
        count_ = 0;
        return out_;
    }

private:
    static std::uint64_t Slice(const SymbolCode& code, unsigned offset, unsigned count) {
        const unsigned word = offset >> 6;
        const unsigned shift = offset & 63u;
        std::uint64_t v = code.bits[word] >> shift;
        if (shift != 0 && word + 1 < code.bits.size())
            v |= code.bits[word + 1] << (64 - shift);
        return count == 64 ? v : v & ((std::uint64_t{1} << count) - 1);
    }

    std::uint8_t* out_;
    std::uint64_t acc_ = 0;
    std::uint64_t count_ = 0;
};

}  // namespace crds::he3

// The HE3 encoder's pieces.
//
// 1. Count the byte values.
// 2. Build the code tree: leaves in ascending order of byte value, then k - 1 rounds
//    that each join the two lightest parentless nodes into a new node. The scan runs
//    in index order with strict comparisons, so among equal weights the node met first
//    stays selected; the pick held as "first" becomes the zero-child. These tie-breaks
//    fix every code, and with them the block's bytes, so they must not change
//    (BuildCodeTree, he3_tree.cpp).
// 3. Each value's code is its path from the root, zero-child before one-child.
// 4. No coded data (one value repeated) or data longer than the input: the stored
//    form. Otherwise the coded form: header with the check byte, the table of code
//    lengths, the code bits, then the codes of the input bytes, each section packed
//    LSB-first from a fresh byte.
//
// Speed: counting spreads over four tables so that runs of one value do not stall on
// a single counter, and gathers the check byte on the way (a second pass over the
// input would cost a memory read); packing goes through a 64-bit accumulator, with as
// many codes per 8-byte store as the longest code allows.

#include "engine/he3_encoder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/he3_format.h"

namespace crds {

namespace {

// Packs `size` bytes' codes, kPerStore codes between two 8-byte stores: the caller picks
// kPerStore so that 7 pending bits plus kPerStore longest codes fit in 63 bits.
template <std::size_t kPerStore>
[[gnu::always_inline]] inline void PackGroups(const std::uint8_t* p, std::size_t size,
                                              const std::uint64_t* codeBits,
                                              const std::uint8_t* codeLengths,
                                              he3::BitWriter& writer) {
    he3::BitWriter w = writer;  // a local copy stays in registers
    std::size_t i = 0;
    for (; i + kPerStore <= size; i += kPerStore) {
#pragma GCC unroll 8
        for (std::size_t j = 0; j < kPerStore; ++j)
            w.Add(codeBits[p[i + j]], codeLengths[p[i + j]]);
        w.Flush();
    }
    for (; i < size; ++i) {
        w.Add(codeBits[p[i]], codeLengths[p[i]]);
        w.Flush();
    }
    writer = w;
}

using PackRange = void (*)(const std::uint8_t*, std::size_t, const std::uint64_t*,
                           const std::uint8_t*, he3::BitWriter&);

template <std::size_t kPerStore>
void PackPlain(const std::uint8_t* p, std::size_t size, const std::uint64_t* codeBits,
               const std::uint8_t* codeLengths, he3::BitWriter& writer) {
    PackGroups<kPerStore>(p, size, codeBits, codeLengths, writer);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Packing shifts by a count held in a register once per byte; BMI2 has a shift that is
// one plain instruction, where the base instruction set takes the count in CL and
// updates the flags. Same source, compiled a second time for processors that have it.
template <std::size_t kPerStore>
[[gnu::target("bmi2")]] void PackBmi2(const std::uint8_t* p, std::size_t size,
                                      const std::uint64_t* codeBits,
                                      const std::uint8_t* codeLengths, he3::BitWriter& writer) {
    PackGroups<kPerStore>(p, size, codeBits, codeLengths, writer);
}

template <std::size_t kPerStore>
PackRange PickPackRange() {
    static const bool bmi2 = [] {
        __builtin_cpu_init();  // in case this runs before the constructors that set it up
        return __builtin_cpu_supports("bmi2") != 0;
    }();
    return bmi2 ? PackBmi2<kPerStore> : PackPlain<kPerStore>;
}
#else
template <std::size_t kPerStore>
PackRange PickPackRange() {
    return PackPlain<kPerStore>;
}
#endif

}  // namespace

void He3Encoder::Count(const std::uint8_t* p, std::size_t size) {
    std::size_t i = 0;
    std::uint64_t x = xorWords_;
    for (; i + 8 <= size; i += 8) {
        const std::uint64_t w = he3::LoadLE64(p + i);
        x ^= w;
        ++tables_[0][w & 0xFF];
        ++tables_[1][(w >> 8) & 0xFF];
        ++tables_[2][(w >> 16) & 0xFF];
        ++tables_[3][(w >> 24) & 0xFF];
        ++tables_[0][(w >> 32) & 0xFF];
        ++tables_[1][(w >> 40) & 0xFF];
        ++tables_[2][(w >> 48) & 0xFF];
        ++tables_[3][w >> 56];
    }
    xorWords_ = x;
    for (; i < size; ++i) {
        xorTail_ ^= p[i];
        ++tables_[0][p[i]];
    }
}

void He3Encoder::Merge(const He3Encoder& other) {
    for (std::size_t t = 0; t < 4; ++t) {
        for (std::size_t v = 0; v < 256; ++v)
            tables_[t][v] += other.tables_[t][v];
    }
    xorWords_ ^= other.xorWords_;
    xorTail_ ^= other.xorTail_;
}

void He3Encoder::Plan(std::int32_t n) {
    n_ = n;
    He3Counts counts{};
    for (std::size_t v = 0; v < 256; ++v) {
        // At most n in total, and n fits.
        counts[v] = static_cast<std::int32_t>(tables_[0][v] + tables_[1][v] + tables_[2][v] +
                                              tables_[3][v]);
    }
    check_ = xorTail_;
    for (int shift = 0; shift < 64; shift += 8)
        check_ ^= static_cast<std::uint8_t>(xorWords_ >> shift);

    CodeTree nodes{};
    const int root = BuildCodeTree(counts, nodes);
    codes_ = SymbolCodes{};
    AssignCodes(nodes, root, SymbolCode{}, codes_);

    valueCount_ = 0;
    maxLength_ = 0;
    std::int64_t codeBits = 0;  // T
    std::int64_t dataBits = 0;  // D
    for (std::size_t v = 0; v < 256; ++v) {
        if (counts[v] > 0 && valueCount_++ == 0)
            onlyValue_ = static_cast<std::uint8_t>(v);
        codeBits_[v] = codes_[v].length <= 56 ? codes_[v].bits[0] : 0;
        codeLengths_[v] = codes_[v].length;
        maxLength_ = std::max<int>(maxLength_, codes_[v].length);
        codeBits += codes_[v].length;
        dataBits += std::int64_t{counts[v]} * codes_[v].length;
    }
    const std::int64_t codedSize = (dataBits + 7) / 8;
    stored_ = codedSize == 0 || codedSize > n;
    if (stored_) {
        blockSize_ = static_cast<std::size_t>(n) + he3::kIdSize;
        dataOffset_ = he3::kIdSize;
        return;
    }
    tableEnd_ = he3::kTableOffset + 2 * static_cast<std::size_t>(valueCount_);
    dataOffset_ = tableEnd_ + static_cast<std::size_t>((codeBits + 7) / 8);
    blockSize_ = dataOffset_ + static_cast<std::size_t>(codedSize);
}

void He3Encoder::WriteHead(std::uint8_t* out) const {
    std::memcpy(out, he3::kCodedId, he3::kIdSize);
    out[he3::kCheckByteOffset] = check_;
    const auto un = static_cast<std::uint32_t>(n_);
    for (std::size_t b = 0; b < 4; ++b)
        out[he3::kLengthOffset + b] = static_cast<std::uint8_t>(un >> (8 * b));
    out[he3::kValueCountOffset] = static_cast<std::uint8_t>(valueCount_);
    out[he3::kValueCountOffset + 1] = static_cast<std::uint8_t>(valueCount_ >> 8);
    std::size_t pos = he3::kTableOffset;
    for (std::size_t v = 0; v < 256; ++v) {
        if (codes_[v].length == 0)
            continue;
        out[pos++] = static_cast<std::uint8_t>(v);
        out[pos++] = codes_[v].length;
    }
    he3::BitWriter codeWriter(out + tableEnd_);
    for (std::size_t v = 0; v < 256; ++v) {
        if (codes_[v].length != 0)
            codeWriter.PutCode(codes_[v]);
    }
    codeWriter.Finish();
}

He3Encoder::Packer::Packer(const He3Encoder& encoder, std::uint8_t* block)
    : encoder_(encoder), block_(block), writer_(block + encoder.dataOffset_) {}

void He3Encoder::Packer::Pack(const std::uint8_t* p, std::size_t size) {
    const std::uint64_t* const codeBits = encoder_.codeBits_.data();
    const std::uint8_t* const codeLengths = encoder_.codeLengths_.data();
    // 7 pending bits + kPerStore codes <= 63 bits.
    const int maxLength = encoder_.maxLength_;
    if (maxLength <= 8) {
        PickPackRange<7>()(p, size, codeBits, codeLengths, writer_);
    } else if (maxLength <= 11) {
        PickPackRange<5>()(p, size, codeBits, codeLengths, writer_);
    } else if (maxLength <= 14) {
        PickPackRange<4>()(p, size, codeBits, codeLengths, writer_);
    } else if (maxLength <= 18) {
        PickPackRange<3>()(p, size, codeBits, codeLengths, writer_);
    } else if (maxLength <= 28) {
        PickPackRange<2>()(p, size, codeBits, codeLengths, writer_);
    } else if (maxLength <= 56) {
        PickPackRange<1>()(p, size, codeBits, codeLengths, writer_);
    } else {
        for (std::size_t i = 0; i < size; ++i)
            writer_.PutCode(encoder_.codes_[p[i]]);
    }
}

void He3Encoder::Packer::Finish() {
    writer_.Finish();
}

}  // namespace crds

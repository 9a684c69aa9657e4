#pragma once
// HE3 encode then decode on any content: the content comes back byte for byte and the
// decoder reports success. The block itself must be well formed: the stored form
// exactly when the coded data would be empty or longer than the content, otherwise a
// header that states the content's length and check byte, a complete prefix code, and
// exactly the size its table and the content's counts give.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/he3.h"
#include "fuzz/checks/he3_reference_decoder.h"
#include "fuzz/checks/oracle.h"

namespace crds::fuzz {

namespace detail {

CRDS_FUZZ_ORACLE inline std::string CheckCodedBlock(const Bytes& content, const Bytes& block) {
    std::array<std::uint64_t, 256> counts{};
    std::uint8_t check = 0;
    for (const std::uint8_t b : content) {
        ++counts[b];
        check ^= b;
    }
    if (block.size() < 11)
        return "coded block shorter than its header";
    if (block[4] != check)
        return "wrong check byte";
    const std::uint32_t n =
        block[5] | block[6] << 8 | block[7] << 16 | static_cast<std::uint32_t>(block[8]) << 24;
    if (n != content.size())
        return "wrong length field";
    const int k = block[9] | block[10] << 8;
    std::size_t distinct = 0;
    for (const std::uint64_t c : counts)
        distinct += c > 0 ? 1 : 0;
    if (k < 2 || static_cast<std::size_t>(k) != distinct)
        return "value count " + std::to_string(k) + " for " + std::to_string(distinct) + " values";
    if (block.size() < 11 + 2 * static_cast<std::size_t>(k))
        return "table past the end of the block";
    std::uint64_t codeBits = 0;
    std::uint64_t dataBits = 0;
    // Kraft sum in units of 2^-255: a complete code sums to exactly 2^255, i.e. the
    // carries of adding 2^(255 - length) add up to a single bit at position 255.
    std::array<std::uint32_t, 256> kraft{};
    int previous = -1;
    for (int j = 0; j < k; ++j) {
        const int value = block[11 + 2 * static_cast<std::size_t>(j)];
        const int length = block[12 + 2 * static_cast<std::size_t>(j)];
        if (value <= previous)
            return "table not in ascending order of value";
        previous = value;
        if (counts[static_cast<std::size_t>(value)] == 0 || length == 0)
            return "table entry for a value that does not occur, or of length 0";
        codeBits += static_cast<std::uint64_t>(length);
        dataBits += counts[static_cast<std::size_t>(value)] * static_cast<std::uint64_t>(length);
        ++kraft[static_cast<std::size_t>(255 - length)];
    }
    for (std::size_t i = 0; i < 255; ++i) {
        if (kraft[i] % 2 != 0)
            return "the code is not a complete prefix code";
        kraft[i + 1] += kraft[i] / 2;
    }
    if (kraft[255] != 1)
        return "the code is not a complete prefix code";
    const std::uint64_t expectedSize =
        11 + 2 * static_cast<std::uint64_t>(k) + (codeBits + 7) / 8 + (dataBits + 7) / 8;
    if (block.size() != expectedSize) {
        return "block of " + std::to_string(block.size()) + " bytes, table and counts give " +
               std::to_string(expectedSize);
    }
    if ((dataBits + 7) / 8 > content.size())
        return "coded although longer than the content";
    return {};
}

}  // namespace detail

CRDS_FUZZ_ORACLE inline std::string CheckHe3RoundTrip(std::span<const std::uint8_t> content) {
    if (content.size() > 0x7fffffffu - 4)
        return {};
    const Bytes original(content.begin(), content.end());
    CryptControl control;

    Bytes block = original;
    HuffmanEncode(block, static_cast<std::int32_t>(block.size()), control);
    if (block.size() < 4 || block[0] != 0x48 || block[1] != 0x45 || block[3] != 0x0D)
        return "the block lacks an identification string";
    if (block[2] == 0x30) {
        if (!std::equal(block.begin() + 4, block.end(), original.begin(), original.end()))
            return "the stored form does not hold the content";
    } else if (block[2] == 0x33) {
        if (std::string wrong = detail::CheckCodedBlock(original, block); !wrong.empty())
            return wrong;
    } else {
        return "unknown identification string";
    }

    Bytes decoded = block;
    if (const CryptStatusCode status =
            HuffmanDecode(decoded, static_cast<std::int32_t>(decoded.size()), control);
        status != CryptStatusCode::Success)
        return "the decoder returned status " + std::to_string(StatusNumber(status));
    if (decoded != original) {
        return "round trip of " + std::to_string(original.size()) + " bytes gave " +
               std::to_string(decoded.size()) + " different bytes";
    }
    const He3Outcome reference = He3ReferenceDecoder().Run(block);
    if (reference.error || reference.status != 0 || reference.bytes != original)
        return "the bit-by-bit decoder does not read the block back";
    return {};
}

// The content a round-trip input stands for. Inputs that begin with 'R' are read as
// runs: groups of three bytes (value, count low, count high), so that a short input
// can reach the skewed counts that give codes longer than the decoder's 12-bit
// lookup; the expansion stops at 64 KiB. Any other input is the content itself.
CRDS_FUZZ_ORACLE inline Bytes He3RoundTripContent(std::span<const std::uint8_t> input) {
    if (input.empty() || input[0] != 'R')
        return Bytes(input.begin(), input.end());
    constexpr std::size_t kLimit = 64 * 1024;
    Bytes out;
    for (std::size_t i = 1; i + 3 <= input.size() && out.size() < kLimit; i += 3) {
        const std::size_t count = input[i + 1] | input[i + 2] << 8;
        out.insert(out.end(), std::min(count, kLimit - out.size()), input[i]);
    }
    return out;
}

}  // namespace crds::fuzz

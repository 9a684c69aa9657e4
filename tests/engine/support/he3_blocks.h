#pragma once
// Hand-built HE3 blocks for decoder tests: codes and data written as strings of '0' and
// '1' in the order they are read (root first), packed LSB-first.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace crds::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes PackBitString(const std::string& bits) {
    Bytes out((bits.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] == '1')
            out[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    }
    return out;
}

inline void AppendLE(Bytes& out, std::uint32_t v, int bytes) {
    for (int b = 0; b < bytes; ++b)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
}

// Any header and table, however inconsistent: `table` holds the raw (value, length)
// pairs, `codeBits` and `dataBits` the two sections.
inline Bytes RawCodedBlock(std::uint8_t check, std::int32_t n, std::int16_t k,
                           const std::vector<std::pair<int, int>>& table,
                           const std::string& codeBits, const std::string& dataBits) {
    Bytes out = {0x48, 0x45, 0x33, 0x0D, check};
    AppendLE(out, static_cast<std::uint32_t>(n), 4);
    AppendLE(out, static_cast<std::uint16_t>(k), 2);
    for (const auto& [value, length] : table) {
        out.push_back(static_cast<std::uint8_t>(value));
        out.push_back(static_cast<std::uint8_t>(length));
    }
    const Bytes code = PackBitString(codeBits);
    const Bytes data = PackBitString(dataBits);
    out.insert(out.end(), code.begin(), code.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A consistent block for the given codes (value -> bit string, ascending by value) and
// data (the values to code); check byte and length match the data.
inline Bytes CodedBlock(const std::vector<std::pair<int, std::string>>& codes, const Bytes& data) {
    std::vector<std::pair<int, int>> table;
    std::string codeBits;
    std::string dataBits;
    std::string byValue[256];
    for (const auto& [value, bits] : codes) {
        table.emplace_back(value, static_cast<int>(bits.size()));
        codeBits += bits;
        byValue[value] = bits;
    }
    std::uint8_t check = 0;
    for (const std::uint8_t b : data) {
        check ^= b;
        dataBits += byValue[b];
    }
    return RawCodedBlock(check, static_cast<std::int32_t>(data.size()),
                         static_cast<std::int16_t>(codes.size()), table, codeBits, dataBits);
}

}  // namespace crds::testing

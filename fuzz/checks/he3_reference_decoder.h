/*
 * Decodes an HE3 block one bit at a time, as the yardstick other decoders are compared against.
 * Run copies the block and calls Decode, which reads the header, the (value, length) table and the
 * packed code bits, builds a binary tree, walks the data and then sums the output, appending each
 * checkpoint to the shared He3Outcome. A runtime error is caught in Run, which then reports the
 * original bytes, status 0 and the checkpoints recorded before the error.
 */
#pragma once
// The HE3 decoder as the block rules read, one bit at a time, with every index checked
// and nothing clever: the yardstick the table-driven decoder is held to on any block.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fuzz/checks/oracle.h"
#include "platform/runtime_error.h"

namespace crds::fuzz {

using Bytes = std::vector<std::uint8_t>;

// What a decoder did to one block.
struct He3Outcome {
    std::optional<ErrorNumber> error;    // set when it raised
    Bytes bytes;                         // the array afterwards
    std::int16_t status = 0;             // the status the decoder returns (0 on an error)
    std::vector<std::int16_t> progress;  // the progress after each checkpoint

    // Defaulted equality compares all four fields, so two decoders match only if they also record
    // the same checkpoint values in the same order.
    bool operator==(const He3Outcome&) const = default;
};

class He3ReferenceDecoder {
public:
    // Progress starts at -1, so that the first checkpoint always stores its value.
    CRDS_FUZZ_ORACLE He3Outcome Run(std::span<const std::uint8_t> block) {
        He3Outcome o;
        const Bytes input(block.begin(), block.end());
        try {
            o.bytes = Decode(input, o);
        } catch (const RuntimeError& e) {
            o.error = e.number();
            o.bytes = input;
        }
        return o;
    }

private:
    // Child indices into the node vector, with -1 meaning no child; value is the decoded byte at a
    // leaf and -1 at an inner node.
    struct Node {
        int one = -1;
        int zero = -1;
        int value = -1;
    };

    // Every header, table and code-bit byte is read through here, so a short block raises
    // subscript-out-of-range instead of reading past the end.
    CRDS_FUZZ_ORACLE static std::uint8_t At(const Bytes& b, std::size_t i) {
        if (i >= b.size())
            RaiseSubscriptOutOfRange();
        return b[i];
    }

    CRDS_FUZZ_ORACLE void Checkpoint(double progress, He3Outcome& o) {
        // nearbyint rounds in the current rounding mode, which is ties-to-even by default, before
        // the value narrows to 16 bits.
        const auto value = static_cast<std::int16_t>(std::nearbyint(progress));
        progress_ = value;
        o.progress.push_back(progress_);
    }

    CRDS_FUZZ_ORACLE Bytes Decode(const Bytes& b, He3Outcome& o) {
        const std::size_t length = b.size();
        if (length < 4 || b[0] != 0x48 || b[1] != 0x45 || b[3] != 0x0D ||
            (b[2] != 0x30 && b[2] != 0x33)) {
            throw RuntimeError(ErrorNumber::He3Identification, "", "HuffmanDecode()");
        }
        // In the stored form, the content is everything after the four identification bytes.
        if (b[2] == 0x30)
            return Bytes(b.begin() + 4, b.end());

        const std::uint8_t check = At(b, 4);
        std::uint32_t raw = 0;
        for (std::size_t i = 0; i < 4; ++i)
            raw |= std::uint32_t{At(b, 5 + i)} << (8 * i);
        // The little-endian length in bytes 5..8 is read as signed, so a set top bit makes n
        // negative and raises.
        const auto n = static_cast<std::int32_t>(raw);
        // A coded block whose length field is zero comes back whole, header included.
        if (n == 0)
            return b;
        if (n < 0)
            RaiseSubscriptOutOfRange();
        const auto k = static_cast<std::int16_t>(At(b, 9) | At(b, 10) << 8);
        if (k < 2 || k > 256)
            RaiseSubscriptOutOfRange();

        std::array<int, 256> lengths{};
        std::size_t pos = 11;
        for (int j = 0; j < k; ++j) {
            const int value = At(b, pos++);
            const int len = At(b, pos++);
            if (len == 0)
                RaiseSubscriptOutOfRange();
            // A value that appears twice in the table keeps only its later length.
            lengths[static_cast<std::size_t>(value)] = len;
        }

        std::array<std::vector<int>, 256> codes;
        // Code bits are packed least significant bit first, value by value in ascending order of
        // value rather than table order.
        int current = At(b, pos++);
        int bitPos = 0;
        for (std::size_t v = 0; v < 256; ++v) {
            for (int j = 0; j < lengths[v]; ++j) {
                codes[v].push_back((current >> bitPos) & 1);
                if (++bitPos == 8) {
                    current = At(b, pos++);
                    bitPos = 0;
                }
            }
        }
        if (bitPos == 0)
            --pos;  // the byte just read belongs to the data

        std::vector<Node> nodes(1);
        for (std::size_t v = 0; v < 256; ++v) {
            if (lengths[v] == 0)
                continue;
            std::size_t node = 0;
            for (const int bit : codes[v]) {
                int link = bit != 0 ? nodes[node].one : nodes[node].zero;
                if (link < 0) {
                    // The tree is capped at 512 nodes, and one more raises.
                    if (nodes.size() == 512)
                        RaiseSubscriptOutOfRange();
                    link = static_cast<int>(nodes.size());
                    (bit != 0 ? nodes[node].one : nodes[node].zero) = link;
                    nodes.emplace_back();
                }
                node = static_cast<std::size_t>(link);
            }
            nodes[node].value = static_cast<int>(v);
        }

        Bytes out;
        std::size_t node = 0;
        bool done = false;
        // Reaching a leaf emits its value and restarts at the root. Decoding stops after n values,
        // or at the block's end with fewer values and no error.
        for (std::size_t p = pos; p < length && !done; ++p) {
            for (int bit = 0; bit < 8 && !done; ++bit) {
                const int child = ((b[p] >> bit) & 1) != 0 ? nodes[node].one : nodes[node].zero;
                if (child < 0)
                    RaiseSubscriptOutOfRange();
                node = static_cast<std::size_t>(child);
                if (nodes[node].value >= 0) {
                    out.push_back(static_cast<std::uint8_t>(nodes[node].value));
                    done = out.size() == static_cast<std::size_t>(n);
                    node = 0;
                }
            }
            // With a block length of 25000, checkpoints come after bytes 10000 and 20000, at 65
            // and 85.
            if (!done && (p + 1) % 10000 == 0) {
                Checkpoint(50.0 * static_cast<double>(p + 1) / static_cast<double>(length) + 45.0,
                           o);
            }
        }

        std::uint8_t sum = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            // With 25000 output bytes, checkpoints fall at indices 0, 10000 and 20000, giving 50,
            // 70 and 90; empty output records none.
            if (i % 10000 == 0) {
                Checkpoint(50.0 * static_cast<double>(i) / static_cast<double>(out.size()) + 50.0,
                           o);
            }
            sum ^= out[i];
        }
        // A wrong XOR sum does not raise: the bytes are still returned, with status 5.
        if (sum != check)
            o.status = 5;
        return out;
    }

    std::int16_t progress_ = -1;
};

}  // namespace crds::fuzz

// HE3 encoder: a static Huffman coder over byte values.
//
// 1. Count the byte values (checkpoint every 1000 bytes).
// 2. Build the code tree: leaves in ascending order of byte value, then k - 1 rounds
//    that each join the two lightest parentless nodes into a new node. The scan runs
//    in index order with strict comparisons, so among equal weights the node met first
//    stays selected; the pick held as "first" becomes the zero-child. These tie-breaks
//    fix every code, and with them the block's bytes, so they must not change.
// 3. Each value's code is its path from the root, zero-child before one-child.
// 4. No coded data (no bytes, or one value repeated) or data longer than the input:
//    the stored form, the bytes unchanged behind "HE0" CR. Otherwise the coded form:
//    header with the check byte (XOR of the input, checkpoint every 10000 bytes), the
//    table of code lengths, the code bits, then the codes of the input bytes
//    (checkpoint every 10000 bytes), each section packed LSB-first from a fresh byte.
//
// Speed: counting spreads over four tables so that runs of one value do not stall on
// a single counter, and gathers the check byte on the way (the check byte's pass then
// only keeps its checkpoints); packing goes through a 64-bit accumulator, with as many
// codes per 8-byte store as the longest code allows. Memory: the block is sized exactly before
// packing, so nothing beyond the input and the block is held.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/he3.h"
#include "engine/he3_bits.h"
#include "engine/he3_format.h"
#include "engine/he3_tree.h"
#include "engine/runtime_error.h"

namespace crds {

namespace {

using Counts = std::array<std::int32_t, 256>;

// Counts into four tables, and XORs the bytes for the check byte on the way, since the
// words are loaded anyway (a second pass over the input would cost a memory read).
void CountRange(const std::uint8_t* p, std::size_t size, std::uint32_t (&tables)[4][256],
                std::uint64_t& xorWords, std::uint8_t& xorTail) {
    std::size_t i = 0;
    std::uint64_t x = xorWords;
    for (; i + 8 <= size; i += 8) {
        const std::uint64_t w = he3::LoadLE64(p + i);
        x ^= w;
        ++tables[0][w & 0xFF];
        ++tables[1][(w >> 8) & 0xFF];
        ++tables[2][(w >> 16) & 0xFF];
        ++tables[3][(w >> 24) & 0xFF];
        ++tables[0][(w >> 32) & 0xFF];
        ++tables[1][(w >> 40) & 0xFF];
        ++tables[2][(w >> 48) & 0xFF];
        ++tables[3][w >> 56];
    }
    xorWords = x;
    for (; i < size; ++i) {
        xorTail ^= p[i];
        ++tables[0][p[i]];
    }
}

// Returns false when cancelled.
bool CountValues(const std::uint8_t* data, std::int32_t n, EngineState& state, Counts& counts,
                 std::uint8_t& check) {
    std::uint32_t tables[4][256] = {};
    std::uint64_t xorWords = 0;
    std::uint8_t xorTail = 0;
    for (std::int32_t i = 0; i < n; i += he3::kCountCheckpointInterval) {
        if (state.CheckpointCancelled(3.0 * i / n))
            return false;
        const std::int32_t size = std::min(he3::kCountCheckpointInterval, n - i);
        CountRange(data + i, static_cast<std::size_t>(size), tables, xorWords, xorTail);
    }
    for (std::size_t v = 0; v < 256; ++v) {
        // At most n in total, and n fits.
        counts[v] =
            static_cast<std::int32_t>(tables[0][v] + tables[1][v] + tables[2][v] + tables[3][v]);
    }
    for (int shift = 0; shift < 64; shift += 8)
        xorTail ^= static_cast<std::uint8_t>(xorWords >> shift);
    check = xorTail;
    return true;
}

// Builds the tree into `nodes` and returns the root's index.
int BuildCodeTree(const Counts& counts, CodeTree& nodes) {
    int m = 0;
    for (int v = 0; v < 256; ++v) {
        if (counts[static_cast<std::size_t>(v)] > 0) {
            CodeTreeNode& leaf = nodes[static_cast<std::size_t>(m++)];
            leaf = CodeTreeNode{};
            leaf.weight = counts[static_cast<std::size_t>(v)];
            leaf.value = static_cast<std::int16_t>(v);
        }
    }
    const int k = m;
    for (int round = 0; round < k - 1; ++round) {
        int first = -1;
        int second = -1;
        for (int i = 0; i < m; ++i) {
            const CodeTreeNode& node = nodes[static_cast<std::size_t>(i)];
            if (node.parent >= 0)
                continue;
            if (first < 0) {
                first = i;
            } else if (second < 0) {
                second = i;
            } else {
                const std::int32_t wFirst = nodes[static_cast<std::size_t>(first)].weight;
                const std::int32_t wSecond = nodes[static_cast<std::size_t>(second)].weight;
                if (node.weight < wFirst) {
                    if (node.weight < wSecond) {
                        if (wFirst >= wSecond) {
                            first = i;
                        } else {
                            second = i;
                        }
                    } else {
                        first = i;
                    }
                } else if (node.weight < wSecond) {
                    second = i;
                }
            }
        }
        CodeTreeNode& joined = nodes[static_cast<std::size_t>(m)];
        joined = CodeTreeNode{};
        joined.weight = nodes[static_cast<std::size_t>(first)].weight +
                        nodes[static_cast<std::size_t>(second)].weight;
        joined.zeroChild = static_cast<std::int16_t>(first);
        joined.oneChild = static_cast<std::int16_t>(second);
        nodes[static_cast<std::size_t>(first)].parent = static_cast<std::int16_t>(m);
        nodes[static_cast<std::size_t>(second)].parent = static_cast<std::int16_t>(m);
        ++m;
    }
    return m - 1;
}

void MakeStoredForm(std::vector<std::uint8_t>& data, std::int32_t n) {
    const auto size = static_cast<std::size_t>(n);
    if (data.capacity() >= size + he3::kIdSize) {
        data.resize(size + he3::kIdSize);
        std::memmove(data.data() + he3::kIdSize, data.data(), size);
        std::memcpy(data.data(), he3::kStoredId, he3::kIdSize);
        return;
    }
    // Growing in place would double the capacity; an exact block holds only what it must.
    std::vector<std::uint8_t> block(size + he3::kIdSize);
    std::memcpy(block.data(), he3::kStoredId, he3::kIdSize);
    std::memcpy(block.data() + he3::kIdSize, data.data(), size);
    data = std::move(block);
}

// The check byte's own pass. Its value came with the counting; the pass keeps its
// checkpoints, so the host sees the same pumping, progress and cancelling.
bool CheckBytePass(std::int32_t n, EngineState& state) {
    for (std::int32_t i = 0; i < n; i += he3::kPassCheckpointInterval) {
        if (state.CheckpointCancelled(3.0 * i / n + 3.0))
            return false;
    }
    return true;
}

// The codes of the data pass for codes up to 56 bits: code bits above the length in
// the low byte, so that one load serves a value.
struct FlatCodes {
    std::array<std::uint64_t, 256> entries{};
    int maxLength = 0;
};

FlatCodes Flatten(const SymbolCodes& codes) {
    FlatCodes flat;
    for (std::size_t v = 0; v < 256; ++v) {
        flat.entries[v] = codes[v].bits[0] << 8 | codes[v].length;
        flat.maxLength = std::max<int>(flat.maxLength, codes[v].length);
    }
    return flat;
}

// Packs `size` bytes' codes, kPerStore codes between two 8-byte stores: the caller picks
// kPerStore so that 7 pending bits plus kPerStore longest codes fit in 63 bits.
template <std::size_t kPerStore>
void PackRange(const std::uint8_t* p, std::size_t size, const FlatCodes& codes,
               he3::BitWriter& writer) {
    he3::BitWriter w = writer;  // a local copy stays in registers
    const auto add = [&](std::uint8_t v) {
        const std::uint64_t entry = codes.entries[v];
        w.Add(entry >> 8, static_cast<unsigned>(entry & 0xFF));
    };
    std::size_t i = 0;
    for (; i + kPerStore <= size; i += kPerStore) {
        [&]<std::size_t... J>(std::index_sequence<J...>) {
            (add(p[i + J]), ...);
        }
        (std::make_index_sequence<kPerStore>{});
        w.Flush();
    }
    for (; i < size; ++i) {
        add(p[i]);
        w.Flush();
    }
    writer = w;
}

void PackLongCodes(const std::uint8_t* p, std::size_t size, const SymbolCodes& codes,
                   he3::BitWriter& writer) {
    for (std::size_t i = 0; i < size; ++i)
        writer.PutCode(codes[p[i]]);
}

// Returns false when cancelled.
bool PackData(const std::uint8_t* data, std::int32_t n, const SymbolCodes& codes,
              EngineState& state, he3::BitWriter& writer) {
    const FlatCodes flat = Flatten(codes);
    for (std::int32_t i = 0; i < n; i += he3::kPassCheckpointInterval) {
        if (state.CheckpointCancelled(44.0 * i / n + 6.0))
            return false;
        const std::uint8_t* p = data + i;
        const auto size = static_cast<std::size_t>(std::min(he3::kPassCheckpointInterval, n - i));
        // 7 pending bits + kPerStore codes <= 63 bits.
        if (flat.maxLength <= 8) {
            PackRange<7>(p, size, flat, writer);
        } else if (flat.maxLength <= 11) {
            PackRange<5>(p, size, flat, writer);
        } else if (flat.maxLength <= 14) {
            PackRange<4>(p, size, flat, writer);
        } else if (flat.maxLength <= 18) {
            PackRange<3>(p, size, flat, writer);
        } else if (flat.maxLength <= 28) {
            PackRange<2>(p, size, flat, writer);
        } else if (flat.maxLength <= 56) {
            PackRange<1>(p, size, flat, writer);
        } else {
            PackLongCodes(p, size, codes, writer);
        }
    }
    writer.Finish();
    return true;
}

}  // namespace

void HuffmanEncode(std::vector<std::uint8_t>& data, std::int32_t length, EngineState& state) {
    if (length < 0 || static_cast<std::size_t>(length) > data.size())
        RaiseSubscriptOutOfRange();
    const std::int32_t n = length;
    if (n == 0) {
        data.assign(std::begin(he3::kStoredId), std::end(he3::kStoredId));
        return;
    }

    Counts counts{};
    std::uint8_t check = 0;
    if (!CountValues(data.data(), n, state, counts, check))
        return;

    CodeTree nodes{};
    const int root = BuildCodeTree(counts, nodes);
    SymbolCodes codes{};
    AssignCodes(nodes, root, SymbolCode{}, codes);

    int k = 0;
    std::int64_t codeBits = 0;  // T
    std::int64_t dataBits = 0;  // D
    for (std::size_t v = 0; v < 256; ++v) {
        if (codes[v].length == 0)
            continue;
        ++k;
        codeBits += codes[v].length;
        dataBits += std::int64_t{counts[v]} * codes[v].length;
    }
    const std::int64_t codedSize = (dataBits + 7) / 8;
    if (codedSize == 0 || codedSize > n) {
        MakeStoredForm(data, n);
        return;
    }

    if (!CheckBytePass(n, state))
        return;

    const std::size_t tableEnd = he3::kTableOffset + 2 * static_cast<std::size_t>(k);
    const std::size_t dataStart = tableEnd + static_cast<std::size_t>((codeBits + 7) / 8);
    const std::size_t blockSize = dataStart + static_cast<std::size_t>(codedSize);
    // 8 spare bytes take the bit writer's last word stores; they are cut off again
    // before the block is handed over.
    std::vector<std::uint8_t> block(blockSize + 8);
    std::uint8_t* out = block.data();
    std::memcpy(out, he3::kCodedId, he3::kIdSize);
    out[he3::kCheckByteOffset] = check;
    const auto un = static_cast<std::uint32_t>(n);
    for (std::size_t b = 0; b < 4; ++b)
        out[he3::kLengthOffset + b] = static_cast<std::uint8_t>(un >> (8 * b));
    out[he3::kValueCountOffset] = static_cast<std::uint8_t>(k);
    out[he3::kValueCountOffset + 1] = static_cast<std::uint8_t>(k >> 8);
    std::size_t pos = he3::kTableOffset;
    for (std::size_t v = 0; v < 256; ++v) {
        if (codes[v].length == 0)
            continue;
        out[pos++] = static_cast<std::uint8_t>(v);
        out[pos++] = codes[v].length;
    }

    he3::BitWriter codeWriter(out + tableEnd);
    for (std::size_t v = 0; v < 256; ++v) {
        if (codes[v].length != 0)
            codeWriter.PutCode(codes[v]);
    }
    codeWriter.Finish();

    he3::BitWriter dataWriter(out + dataStart);
    if (!PackData(data.data(), n, codes, state, dataWriter))
        return;

    block.resize(blockSize);  // shrinks in place: no copy
    data = std::move(block);
}

}  // namespace crds

// HE3 decoder. The block comes from a file and is not trusted.
//
// 1. Identification: "HE0" CR is the stored form (the bytes follow unchanged), "HE3" CR
//    the coded form; anything else is the identification error.
// 2. The whole header and table are validated before anything is built: k of 2..256
//    entries inside the block, code lengths 1..255, the code bits inside the block.
//    The code bits are read LSB-first; when they end on a byte boundary the reader
//    has already looked at the next byte, which must therefore exist.
// 3. Each code is inserted into a fixed table of 512 nodes (InsertCode); a 513th node
//    is a subscript error.
// 4. The data is walked bit by bit from the root: 1 to the one-child, 0 to the
//    zero-child, a missing child is a subscript error, and reaching a node that carries
//    a value (even one with children) emits the value and returns to the root. The walk
//    stops when n values are out or the block ends. Checkpoint after each block byte
//    whose 1-based position is a multiple of 10000.
// 5. The check byte is compared with the XOR of the output (checkpoint every 10000
//    bytes); a mismatch gives status 5 and the bytes are still returned.
//
// Speed: while the walk stands at the root, with 12 bits left before the next
// checkpoint and an 8-byte load still inside the block, it looks the next 12 bits up
// in a table built from the same node table. An entry holds one value and the bits it
// takes, or two when the second code also fits in the 12 bits; or the inner node the
// 12 bits lead to, from where the bit walk goes on; or nothing, when the bits run into
// a missing child, so that the bit walk raises the error at the same place. Near a
// checkpoint or the block's end the bit walk takes over. The lookups thus give the bit
// walk's results, checkpoints included, on every input. Four lookups share one load.
//
// Memory: the output is sized min(n, what the data section can yield at the shortest
// code length), so a block claiming a huge n with little data reserves little.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/he3.h"
#include "engine/he3_bits.h"
#include "engine/he3_format.h"
#include "engine/he3_tree.h"
#include "platform/runtime_error.h"

namespace crds {

namespace {

constexpr unsigned kLookupBits = 12;
constexpr unsigned kLookupsPerLoad = 4;  // 4 x 12 bits fit the 57 bits an 8-byte load yields
constexpr unsigned kMaxValuesPerLookup = 2;

// Lookup entry for the next 12 bits, walked from the root:
// - one or two values: bits 0..5 hold the bits they take (1..12), bits 6..7 how many
//   values, bits 8..15 and 16..23 the values;
// - otherwise bits 0..7 are 0 and bits 16..24 hold the inner node reached after 12 bits,
//   or 0 when the bits run into a missing child (the root is never reached that way).
// Keeping the bit count in the low bits lets "w >>= e & 63" use the entry as it is.
using LookupEntry = std::uint32_t;
using LookupTable = std::array<LookupEntry, std::size_t{1} << kLookupBits>;

constexpr LookupEntry kBitsMask = 63;
constexpr LookupEntry OneValue(unsigned value, unsigned bits) {
    return bits | 1u << 6 | value << 8;
}
constexpr LookupEntry InnerNode(unsigned node) {
    return node << 16;
}

[[noreturn]] void RaiseIdentification() {
    throw RuntimeError(ErrorNumber::He3Identification, kHe3IdentificationText, "HuffmanDecode()");
}

bool HasId(const std::uint8_t* p, const std::uint8_t (&id)[4]) {
    return std::memcmp(p, id, he3::kIdSize) == 0;
}

// Fills the entries whose low `depth` bits are `path`, the walk having reached `node`.
void FillSingleValues(const CodeTree& nodes, int node, unsigned depth, unsigned path,
                      LookupTable& table) {
    const CodeTreeNode& current = nodes[static_cast<std::size_t>(node)];
    LookupEntry entry = 0;
    bool fill = false;
    if (depth > 0 && current.value >= 0) {
        entry = OneValue(static_cast<unsigned>(current.value), depth);
        fill = true;
    } else if (depth == kLookupBits) {
        entry = InnerNode(static_cast<unsigned>(node));
        fill = true;
    }
    if (fill) {
        for (unsigned i = path; i < table.size(); i += 1u << depth)
            table[i] = entry;
        return;
    }
    for (unsigned bit = 0; bit < 2; ++bit) {
        const int child = bit != 0 ? current.oneChild : current.zeroChild;
        const unsigned childPath = path | bit << depth;
        if (child < 0) {
            for (unsigned i = childPath; i < table.size(); i += 1u << (depth + 1))
                table[i] = 0;
        } else {
            FillSingleValues(nodes, child, depth + 1, childPath, table);
        }
    }
}

// Builds the lookup table: the first value the bits reach, followed by a second one
// when its code also lies within the 12 bits. After the first value the walk is back at
// the root, so the second is the single entry for the bits that follow; its own bits
// being no more than those known, the unknown high bits of that index do not matter.
void BuildLookup(const CodeTree& nodes, LookupTable& table) {
    FillSingleValues(nodes, 0, 0, 0, table);
    // Descending, so that table[i >> first] (never above i) still holds a single entry.
    for (std::size_t i = table.size(); i-- > 0;) {
        const LookupEntry first = table[i];
        const unsigned firstBits = first & kBitsMask;
        if (firstBits == 0)
            continue;
        const LookupEntry second = table[i >> firstBits];
        const unsigned secondBits = second & kBitsMask;
        if (secondBits == 0 || firstBits + secondBits > kLookupBits)
            continue;
        table[i] = (firstBits + secondBits) | 2u << 6 | (first & 0xFF00u) | (second & 0xFF00u) << 8;
    }
}

// The walk over the data section, resumable across checkpoints.
class DataWalker {
public:
    DataWalker(const std::uint8_t* block, std::size_t blockSize, const CodeTree& nodes,
               const LookupTable& table, std::uint8_t* out, std::size_t capacity,
               std::size_t wanted, std::uint64_t startBit)
        : block_(block),
          blockSize_(blockSize),
          nodes_(nodes),
          table_(table),
          out_(out),
          capacity_(capacity),
          wanted_(wanted),
          bit_(startBit) {}

    // Walks up to bit `limit` (exclusive). Returns true once n values are out.
    bool WalkTo(std::uint64_t limit) {
        if (count_ == wanted_)
            return true;
        for (;;) {
            if (node_ == 0) {
                LookupRun(limit);
                if (count_ == wanted_)
                    return true;
            }
            if (!BitStep(limit))
                return false;
            if (count_ == wanted_)
                return true;
        }
    }

    std::size_t count() const { return count_; }

private:
    // Bit by bit until a value is emitted (true) or the limit is reached (false).
    bool BitStep(std::uint64_t limit) {
        while (bit_ < limit) {
            const unsigned b = (unsigned{block_[bit_ >> 3]} >> (bit_ & 7)) & 1u;
            ++bit_;
            const CodeTreeNode& current = nodes_[static_cast<std::size_t>(node_)];
            const int child = b != 0 ? current.oneChild : current.zeroChild;
            if (child < 0)
                RaiseSubscriptOutOfRange();
            node_ = child;
            const int value = nodes_[static_cast<std::size_t>(node_)].value;
            if (value >= 0) {
                // Cannot happen: the capacity is what the data section can yield.
                if (count_ >= capacity_)
                    RaiseSubscriptOutOfRange();
                out_[count_++] = static_cast<std::uint8_t>(value);
                node_ = 0;
                return true;
            }
        }
        return false;
    }

    // Table lookups from the root while they stay inside the limit and the block.
    void LookupRun(std::uint64_t limit) {
        if (blockSize_ < 8)
            return;
        const std::uint64_t loadEnd = (std::uint64_t{blockSize_} - 8) * 8 + 7;  // last start bit
        constexpr std::uint64_t kMask = (std::uint64_t{1} << kLookupBits) - 1;
        std::uint64_t bit = bit_;
        std::size_t count = count_;
        std::uint8_t* const out = out_;
        LookupEntry e = 0;

        // Emits the entry's values (a second slot is always written; a single value's
        // successor overwrites it). False for an entry that is not a value.
        const auto emit = [&](std::uint64_t& w) {
            e = table_[w & kMask];
            const unsigned bits = e & kBitsMask;
            if (bits == 0)
                return false;
            const auto pair = static_cast<std::uint16_t>(e >> 8);
            out[count] = static_cast<std::uint8_t>(pair);
            out[count + 1] = static_cast<std::uint8_t>(pair >> 8);
            count += (e >> 6) & 3u;
            bit += bits;
            w >>= e & kBitsMask;
            return true;
        };

        constexpr std::uint64_t kSpan4 = kLookupsPerLoad * kLookupBits;
        constexpr std::size_t kOut4 = kLookupsPerLoad * kMaxValuesPerLookup;
        if (limit >= kSpan4 && capacity_ >= kOut4) {
            const std::uint64_t end4 = std::min(limit - kSpan4, loadEnd);
            const std::size_t countEnd4 = capacity_ - kOut4;
            while (bit <= end4 && count <= countEnd4) {
                std::uint64_t w = he3::LoadLE64(block_ + (bit >> 3)) >> (bit & 7);
                if (!emit(w) || !emit(w) || !emit(w) || !emit(w))
                    return Leave(bit, count, e);
            }
        }
        if (limit >= kLookupBits && capacity_ >= kMaxValuesPerLookup) {
            const std::uint64_t end1 = std::min(limit - kLookupBits, loadEnd);
            const std::size_t countEnd1 = capacity_ - kMaxValuesPerLookup;
            while (bit <= end1 && count <= countEnd1) {
                std::uint64_t w = he3::LoadLE64(block_ + (bit >> 3)) >> (bit & 7);
                if (!emit(w))
                    return Leave(bit, count, e);
            }
        }
        bit_ = bit;
        count_ = count;
    }

    // Hands over to the bit walk at an entry that is not a value.
    void Leave(std::uint64_t bit, std::size_t count, LookupEntry e) {
        count_ = count;
        const int inner = static_cast<int>(e >> 16);
        if (inner != 0) {
            node_ = inner;
            bit_ = bit + kLookupBits;
        } else {
            bit_ = bit;  // the bit walk meets the missing child and raises
        }
    }

    const std::uint8_t* block_;
    std::size_t blockSize_;
    const CodeTree& nodes_;
    const LookupTable& table_;
    std::uint8_t* out_;
    std::size_t capacity_;
    std::size_t wanted_;
    std::uint64_t bit_;
    std::size_t count_ = 0;
    int node_ = 0;
};

std::uint8_t XorRange(const std::uint8_t* p, std::size_t size) {
    std::uint64_t acc = 0;
    std::uint8_t tail = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8)
        acc ^= he3::LoadLE64(p + i);
    for (; i < size; ++i)
        tail ^= p[i];
    for (int shift = 0; shift < 64; shift += 8)
        tail ^= static_cast<std::uint8_t>(acc >> shift);
    return tail;
}

}  // namespace

CryptStatusCode HuffmanDecode(std::vector<std::uint8_t>& data, std::int32_t length,
                              CryptControl& control) {
    if (length < 0 || static_cast<std::size_t>(length) > data.size())
        RaiseSubscriptOutOfRange();
    const auto size = static_cast<std::size_t>(length);
    if (size < he3::kIdSize)
        RaiseIdentification();
    const std::uint8_t* block = data.data();

    if (HasId(block, he3::kStoredId)) {
        std::memmove(data.data(), data.data() + he3::kIdSize, size - he3::kIdSize);
        data.resize(size - he3::kIdSize);
        return CryptStatusCode::Success;
    }
    if (!HasId(block, he3::kCodedId))
        RaiseIdentification();

    // Header.
    if (size < he3::kValueCountOffset)
        RaiseSubscriptOutOfRange();
    const std::uint8_t check = block[he3::kCheckByteOffset];
    std::uint32_t rawLength = 0;
    for (std::size_t b = 0; b < 4; ++b)
        rawLength |= std::uint32_t{block[he3::kLengthOffset + b]} << (8 * b);
    const auto n = static_cast<std::int32_t>(rawLength);
    if (n == 0)
        return CryptStatusCode::Success;
    if (n < 0)
        RaiseSubscriptOutOfRange();  // an output of negative size
    if (size < he3::kTableOffset)
        RaiseSubscriptOutOfRange();
    const auto k = static_cast<std::int16_t>(block[he3::kValueCountOffset] |
                                             block[he3::kValueCountOffset + 1] << 8);

    // Table. A value listed twice keeps its last length.
    if (k < he3::kMinValueCount || k > he3::kMaxValueCount)
        RaiseSubscriptOutOfRange();
    const std::size_t tableEnd = he3::kTableOffset + 2 * static_cast<std::size_t>(k);
    if (tableEnd > size)
        RaiseSubscriptOutOfRange();
    std::array<std::uint8_t, 256> lengths{};
    for (std::size_t pos = he3::kTableOffset; pos < tableEnd; pos += 2) {
        if (block[pos + 1] == 0)
            RaiseSubscriptOutOfRange();
        lengths[block[pos]] = block[pos + 1];
    }
    std::size_t codeBits = 0;
    int minLength = kHe3MaxCodeLength;
    for (const std::uint8_t l : lengths) {
        if (l == 0)
            continue;
        codeBits += l;
        minLength = std::min<int>(minLength, l);
    }
    const std::size_t dataStart = tableEnd + (codeBits + 7) / 8;
    const std::size_t lookedAt = codeBits % 8 == 0 ? dataStart + 1 : dataStart;
    if (lookedAt > size)
        RaiseSubscriptOutOfRange();

    // Code bits and tree.
    CodeTree nodes{};
    int nodeCount = 1;
    std::uint64_t bit = std::uint64_t{tableEnd} * 8;
    for (int v = 0; v < 256; ++v) {
        const std::uint8_t l = lengths[static_cast<std::size_t>(v)];
        if (l == 0)
            continue;
        SymbolCode code;
        for (int j = 0; j < l; ++j, ++bit)
            code.Append(((unsigned{block[bit >> 3]} >> (bit & 7)) & 1u) != 0);
        InsertCode(nodes, nodeCount, v, code);
    }

    LookupTable table;
    BuildLookup(nodes, table);

    // Every value takes at least minLength bits of the data section.
    const std::uint64_t yield =
        std::uint64_t{size - dataStart} * 8 / static_cast<unsigned>(minLength);
    const auto capacity = static_cast<std::size_t>(std::min<std::uint64_t>(yield, rawLength));
    std::vector<std::uint8_t> out(capacity);

    DataWalker walker(block, size, nodes, table, out.data(), capacity, static_cast<std::size_t>(n),
                      std::uint64_t{dataStart} * 8);
    const auto interval = static_cast<std::size_t>(he3::kPassCheckpointInterval);
    for (std::size_t pos = dataStart; pos < size;) {
        const std::size_t next = std::min(size, (pos / interval + 1) * interval);
        if (walker.WalkTo(std::uint64_t{next} * 8))
            break;
        if (next % interval == 0 &&
            control.CheckpointCancelled(50.0 * static_cast<double>(next) / length + 45.0)) {
            return CryptStatusCode::Success;
        }
        pos = next;
    }

    const std::size_t count = walker.count();
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < count; i += interval) {
        if (control.CheckpointCancelled(50.0 * static_cast<double>(i) / static_cast<double>(count) +
                                        50.0)) {
            return CryptStatusCode::Success;
        }
        sum ^= XorRange(out.data() + i, std::min(interval, count - i));
    }
    out.resize(count);
    data = std::move(out);
    return sum != check ? CryptStatusCode::ChecksumError : CryptStatusCode::Success;
}

}  // namespace crds

#pragma once
// The code tree and the per-value codes shared by the HE3 encoder and decoder.

#include <array>
#include <cstdint>

#include "platform/runtime_error.h"

namespace crds {

// A tree over at most 256 values needs at most 511 nodes; the decoder's table has the
// same fixed size, so a hostile block can never make it grow.
inline constexpr int kHe3MaxNodes = 512;
// The length field of a table entry is one byte.
inline constexpr int kHe3MaxCodeLength = 255;

struct CodeTreeNode {
    std::int16_t parent = -1;
    std::int16_t oneChild = -1;
    std::int16_t zeroChild = -1;
    std::int16_t value = -1;  // byte value of a leaf, -1 for an inner node
    std::int32_t weight = 0;
};

// A code as the bits from the root to the leaf. Bit j sits at bit j % 64 of word j / 64,
// which is also the order in which a code is packed into a block.
struct SymbolCode {
    std::uint8_t length = 0;
    std::array<std::uint64_t, 4> bits{};

    bool Bit(int j) const { return ((bits[static_cast<unsigned>(j) >> 6] >> (j & 63)) & 1u) != 0; }

    // Adds one bit at the leaf end. A 256th bit has no room in the length field.
    void Append(bool bit) {
        if (length == kHe3MaxCodeLength)
            RaiseSubscriptOutOfRange();
        if (bit)
            bits[length >> 6] |= std::uint64_t{1} << (length & 63);
        ++length;
    }
};

using CodeTree = std::array<CodeTreeNode, kHe3MaxNodes>;
using SymbolCodes = std::array<SymbolCode, 256>;

using He3Counts = std::array<std::int32_t, 256>;

// The encoder's tree over the values counted (at least one): leaves in ascending order
// of value, then rounds that each join the two lightest parentless nodes, picked by a
// scan in index order with strict comparisons (the pick held as "first" becomes the
// zero-child). These tie-breaks fix every code, so they must not change. Returns the
// root's index.
int BuildCodeTree(const He3Counts& counts, CodeTree& nodes);

// Gives every leaf below `node` the code `prefix` followed by the path from `node` to
// the leaf (0 for a zero-child, 1 for a one-child). A leaf reached directly gets
// `prefix` itself, so a single-leaf tree gives its value the empty code.
void AssignCodes(const CodeTree& nodes, int node, const SymbolCode& prefix, SymbolCodes& codes);

// Adds the path of `code` to the tree rooted at node 0, creating missing nodes as
// node number `nodeCount` (which advances), and makes the end of the path the leaf of
// `value`. Creating a node beyond the table is a subscript error.
void InsertCode(CodeTree& nodes, int& nodeCount, int value, const SymbolCode& code);

}  // namespace crds

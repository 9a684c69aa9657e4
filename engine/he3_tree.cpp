// The HE3 code tree: tree building and code assignment (encoder), code insertion
// (decoder). Every
// index into the node table or a code is checked, since the decoder builds its tree
// from the block's bytes.

#include "engine/he3_tree.h"

#include <algorithm>
#include <cstddef>

namespace crds {

namespace {

void CheckNodeIndex(int node) {
    if (node < 0 || node >= kHe3MaxNodes)
        RaiseSubscriptOutOfRange();
}

}  // namespace

// Each round scans only the nodes still without a parent, kept in index order in a
// compact list with their weights beside them (a joined node has the highest index so
// far, so it goes last): the picks are those of a scan over every node, in a third of
// the steps.
int BuildCodeTree(const He3Counts& counts, CodeTree& nodes) {
    std::array<std::int16_t, 256> open{};  // parentless nodes, ascending
    std::array<std::int32_t, 256> weights{};
    int m = 0;
    for (int v = 0; v < 256; ++v) {
        if (counts[static_cast<std::size_t>(v)] > 0) {
            CodeTreeNode& leaf = nodes[static_cast<std::size_t>(m)];
            leaf = CodeTreeNode{};
            leaf.weight = counts[static_cast<std::size_t>(v)];
            leaf.value = static_cast<std::int16_t>(v);
            open[static_cast<std::size_t>(m)] = static_cast<std::int16_t>(m);
            weights[static_cast<std::size_t>(m)] = leaf.weight;
            ++m;
        }
    }
    std::size_t openCount = static_cast<std::size_t>(m);
    while (openCount > 1) {
        // Positions in the list; the same strict comparisons as over the whole table.
        std::size_t first = 0;
        std::size_t second = 1;
        std::int32_t wFirst = weights[0];
        std::int32_t wSecond = weights[1];
        for (std::size_t i = 2; i < openCount; ++i) {
            const std::int32_t w = weights[i];
            if (w < wFirst) {
                if (w < wSecond && wFirst < wSecond) {
                    second = i;
                    wSecond = w;
                } else {
                    first = i;
                    wFirst = w;
                }
            } else if (w < wSecond) {
                second = i;
                wSecond = w;
            }
        }
        const int firstNode = open[first];
        const int secondNode = open[second];
        CodeTreeNode& joined = nodes[static_cast<std::size_t>(m)];
        joined = CodeTreeNode{};
        joined.weight = wFirst + wSecond;
        joined.zeroChild = static_cast<std::int16_t>(firstNode);
        joined.oneChild = static_cast<std::int16_t>(secondNode);
        nodes[static_cast<std::size_t>(firstNode)].parent = static_cast<std::int16_t>(m);
        nodes[static_cast<std::size_t>(secondNode)].parent = static_cast<std::int16_t>(m);

        // Drop both picks, keeping the order, and append the joined node.
        const std::size_t low = std::min(first, second);
        const std::size_t high = std::max(first, second);
        std::size_t to = low;
        for (std::size_t from = low + 1; from < openCount; ++from) {
            if (from == high)
                continue;
            open[to] = open[from];
            weights[to] = weights[from];
            ++to;
        }
        open[to] = static_cast<std::int16_t>(m);
        weights[to] = joined.weight;
        openCount = to + 1;
        ++m;
    }
    return m - 1;
}

void AssignCodes(const CodeTree& nodes, int node, const SymbolCode& prefix, SymbolCodes& codes) {
    CheckNodeIndex(node);
    const CodeTreeNode& current = nodes[static_cast<std::size_t>(node)];
    if (current.value >= 0) {
        if (current.value >= static_cast<int>(codes.size()))
            RaiseSubscriptOutOfRange();
        codes[static_cast<std::size_t>(current.value)] = prefix;
        return;
    }
    // Depth is bounded by the code length limit (Append raises at 256 bits), so the
    // recursion stays shallow even on a malformed table.
    if (current.zeroChild >= 0) {
        SymbolCode code = prefix;
        code.Append(false);
        AssignCodes(nodes, current.zeroChild, code, codes);
    }
    if (current.oneChild >= 0) {
        SymbolCode code = prefix;
        code.Append(true);
        AssignCodes(nodes, current.oneChild, code, codes);
    }
}

void InsertCode(CodeTree& nodes, int& nodeCount, int value, const SymbolCode& code) {
    if (nodeCount < 1 || nodeCount > kHe3MaxNodes)
        RaiseSubscriptOutOfRange();
    if (value < 0 || value > 255)
        RaiseSubscriptOutOfRange();
    int node = 0;
    for (int j = 0; j < code.length; ++j) {
        CodeTreeNode& current = nodes[static_cast<std::size_t>(node)];
        std::int16_t& link = code.Bit(j) ? current.oneChild : current.zeroChild;
        if (link < 0) {
            if (nodeCount >= kHe3MaxNodes)
                RaiseSubscriptOutOfRange();
            CodeTreeNode& child = nodes[static_cast<std::size_t>(nodeCount)];
            child = CodeTreeNode{};
            child.parent = static_cast<std::int16_t>(node);
            link = static_cast<std::int16_t>(nodeCount);
            ++nodeCount;
        }
        node = link;
        CheckNodeIndex(node);
    }
    nodes[static_cast<std::size_t>(node)].value = static_cast<std::int16_t>(value);
}

}  // namespace crds

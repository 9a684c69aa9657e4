// The HE3 code tree: code assignment (encoder) and code insertion (decoder). Every
// index into the node table or a code is checked, since the decoder builds its tree
// from the block's bytes.

#include "engine/he3_tree.h"

namespace crds {

namespace {

void CheckNodeIndex(int node) {
    if (node < 0 || node >= kHe3MaxNodes)
        RaiseSubscriptOutOfRange();
}

}  // namespace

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

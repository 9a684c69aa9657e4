// HE3 coder: fixed vectors, stored form, identification, round trips over many sizes
// and distributions, and codes up to the 255-bit limit.

#include "engine/he3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/he3_bits.h"
#include "engine/he3_encoder.h"
#include "engine/he3_tree.h"
#include "platform/runtime_error.h"
#include "support/he3_blocks.h"

namespace crds {
namespace {

using testing::Bytes;

// Splits the text at whitespace and reads each token in base 16, keeping the low eight bits; an
// empty string gives an empty vector, which the identification test relies on.
Bytes Hex(const std::string& text) {
    Bytes out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte)
        out.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

// Copies the characters as bytes with no terminator, so Text("HE3\r") is the four bytes 48 45 33
// 0D.
Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The data is taken by value because HuffmanEncode replaces the vector's contents with the block;
// the whole vector is passed as the length, so no input byte is left behind.
Bytes Encode(Bytes data) {
    CryptControl control;
    HuffmanEncode(data, static_cast<std::int32_t>(data.size()), control);
    return data;
}

// `status`, when given, receives the status the decoder returned.
Bytes Decode(Bytes block, std::int16_t* status = nullptr) {
    CryptControl control;
    const CryptStatusCode returned =
        HuffmanDecode(block, static_cast<std::int32_t>(block.size()), control);
    // Written only when asked for; StatusNumber turns the returned code into the number the tests
    // compare, 0 when the check byte matches and 5 when it does not.
    if (status != nullptr)
        *status = StatusNumber(returned);
    return block;
}

// Worked layout for "41 42": "HE3\r", check byte 41 XOR 42 = 03, length 2 as four little-endian
// bytes, value count 2 as two, table pairs (41,1) (42,1), code bits 0 then 1 packed LSB-first into
// 02, and data A B as bits 0,1, again 02.
TEST(He3Encode, MatchesFixedVectors) {
    struct Case {
        Bytes input;
        const char* block;
    };
    // For "41 42 43" all weights are 1: A and B join first into node 3, then C and node 3 join, so
    // C gets "0", A "10" and B "11"; in value order the code bits 1,0,1,1,0 pack LSB-first into
    // 0D, and the data A B C repeats the same bits.
    const Case cases[] = {
        // Two values: the smaller value gets 0 whatever the counts.
        {Hex("41 42"), "48 45 33 0D 03 02 00 00 00 02 00 41 01 42 01 02 02"},
        {Hex("41 41 42"), "48 45 33 0D 42 03 00 00 00 02 00 41 01 42 01 02 04"},
        // Equal weights: the first two in index order join first.
        {Hex("41 42 43"), "48 45 33 0D 40 03 00 00 00 03 00 41 02 42 02 43 01 0D 0D"},
        {Text("ABRACADABRA"),
         "48 45 33 0D 46 0B 00 00 00 05 00 41 01 42 03 43 03 44 03 52 03 BA 07 1A 73 0D"},
        {Text("abbcccddddeeeee"),
         "48 45 33 0D 67 0F 00 00 00 05 00 61 03 62 03 63 02 64 02 65 02 32 0D B2 81 AA FF 01"},
        // Eight equal weights: all codes 3 bits; code bits end on a byte boundary.
        {Hex("01 02 03 04 05 06 07 08"),
         "48 45 33 0D 08 08 00 00 00 08 00 01 03 02 03 03 03 04 03 05 03 06 03 07 03 08 03 A0 9C "
         "EE A0 9C EE"},
        {Text("mississippi river"),
         "48 45 33 0D 37 11 00 00 00 08 00 20 04 65 04 69 02 6D 04 70 03 72 03 73 02 76 04 B3 3D "
         "E1 01 9F A6 91 0D BA 05"},
    };
    // Each vector is checked both ways: encoding must give the exact block bytes, and decoding
    // that block must give the input back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(Encode(c.input), Hex(c.block));
        EXPECT_EQ(Decode(Hex(c.block)), c.input);
    }
}

TEST(He3Encode, CompressesOnlyTheGivenLengthAndLeavesNothingBehind) {
    Bytes data = Hex("41 42 99 99 99");
    CryptControl state;
    // Only the first two bytes are coded, so the result equals the "41 42" vector and the 99 bytes
    // are gone from the array.
    HuffmanEncode(data, 2, state);
    EXPECT_EQ(data, Hex("48 45 33 0D 03 02 00 00 00 02 00 41 01 42 01 02 02"));
}

TEST(He3Encode, StoresEmptyAndSingleValueInput) {
    // "HE0\r" marks the stored form: the header followed by the input unchanged; one distinct
    // value gives no code bits, so even 70001 copies are stored.
    EXPECT_EQ(Encode({}), Hex("48 45 30 0D"));
    for (const std::size_t size : {1u, 2u, 1000u, 70001u}) {
        const Bytes input(size, 0x7E);
        Bytes expected = Hex("48 45 30 0D");
        expected.insert(expected.end(), input.begin(), input.end());
        EXPECT_EQ(Encode(input), expected) << size;
    }
}

TEST(He3Encode, RejectsALengthOutsideTheArray) {
    // -1 is below zero and 4 is one past the three bytes; the error comes before the array is
    // touched, which the check after the catch confirms.
    for (const std::int32_t length : {-1, 4}) {
        Bytes data = Hex("41 42 43");
        CryptControl state;
        try {
            HuffmanEncode(data, length, state);
            ADD_FAILURE() << length;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), ErrorNumber::SubscriptOutOfRange);
        }
        EXPECT_EQ(data, Hex("41 42 43"));
    }
}

TEST(He3Decode, RejectsALengthOutsideTheArray) {
    // Nine is one past the eight bytes; the length may equal the array size but not exceed it.
    for (const std::int32_t length : {-1, 9}) {
        Bytes data = Hex("48 45 30 0D 01 02 03 04");
        CryptControl state;
        try {
            HuffmanDecode(data, length, state);
            ADD_FAILURE() << length;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), ErrorNumber::SubscriptOutOfRange);
        }
        EXPECT_EQ(data, Hex("48 45 30 0D 01 02 03 04"));
    }
}

TEST(He3Decode, ReturnsStoredBytesAndLeavesZeroLengthBlocksAlone) {
    // The payload comes back even when it looks like a header itself; a stored header alone yields
    // an empty array.
    EXPECT_EQ(Decode(Hex("48 45 30 0D 00 FF 48 45")), Hex("00 FF 48 45"));
    EXPECT_EQ(Decode(Hex("48 45 30 0D")), Bytes{});
    // A coded block claiming no bytes comes back unchanged, trailing bytes included.
    const Bytes empty = Hex("48 45 33 0D 00 00 00 00 00 02 00 41 01 42 01 02 02 77");
    EXPECT_EQ(Decode(empty), empty);
    // Only the first `length` bytes are the block.
    Bytes data = Hex("48 45 30 0D 01 02 03 04");
    CryptControl state;
    // With length 6 the block is the header plus 01 02; bytes 03 04 lie outside it and do not come
    // back.
    HuffmanDecode(data, 6, state);
    EXPECT_EQ(data, Hex("01 02"));
}

TEST(He3Decode, RaisesTheIdentificationErrorAndKeepsTheArray) {
    // The cases: third byte '1' instead of '0' or '3', a line feed where the carriage return
    // belongs, no header at all, three-byte prefixes and an empty array; each raises the same
    // error with a fixed number, source and description.
    for (const char* block : {"48 45 31 0D 00 00", "48 45 33 0A 01 02 00 00 00", "00 00 00 00",
                              "48 45 33", "48 45 30", ""}) {
        SCOPED_TRACE(block);
        Bytes data = Hex(block);
        CryptControl state;
        try {
            HuffmanDecode(data, static_cast<std::int32_t>(data.size()), state);
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), ErrorNumber::He3Identification);
            EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x80040000u);
            EXPECT_EQ(e.source(), "HuffmanDecode()");
            EXPECT_EQ(e.description(),
                      "The data either was not compressed with HE3 or is corrupt (identification "
                      "string not found)");
        }
        // Comparing with the unchanged input shows the error leaves the array as it was.
        EXPECT_EQ(data, Hex(block));
    }
}

TEST(He3Decode, ChecksumMismatchSetsStatus5AndStillReturnsTheBytes) {
    Bytes block = Hex("48 45 33 0D 40 03 00 00 00 03 00 41 02 42 02 43 01 0D 0D");
    // Flipping bit 4 of the check byte turns 40 into 50, so the XOR of the decoded bytes no longer
    // matches; the bytes still come back and only the status tells.
    block[4] ^= 0x10;
    std::int16_t status = 0;
    EXPECT_EQ(Decode(block, &status), Hex("41 42 43"));
    EXPECT_EQ(status, 5);

    // A matching check byte is success.
    status = 7;
    EXPECT_EQ(Decode(Hex("48 45 33 0D 40 03 00 00 00 03 00 41 02 42 02 43 01 0D 0D"), &status),
              Hex("41 42 43"));
    EXPECT_EQ(status, 0);
}

TEST(He3Decode, IgnoresDataBeyondTheNthValue) {
    // Data byte FE read LSB-first gives bits 0,1 for A and B; after n = 2 values its remaining
    // bits and the two EE bytes are never read, and check byte 03 still matches.
    Bytes block = Hex("48 45 33 0D 03 02 00 00 00 02 00 41 01 42 01 02 FE EE EE");
    std::int16_t status = 0;
    EXPECT_EQ(Decode(block, &status), Hex("41 42"));
    EXPECT_EQ(status, 0);
}

// The tree as first written: every round scans the whole node table for the two
// lightest parentless nodes. The encoder's faster scan must pick exactly the same.
int FullScanCodeTree(const He3Counts& counts, CodeTree& nodes) {
    // Leaves go to indices 0 to m-1 in value order, so a node's index and its value differ unless
    // every smaller value is present; a node counts as free while its parent is negative.
    int m = 0;
    for (int v = 0; v < 256; ++v) {
        if (counts[static_cast<std::size_t>(v)] > 0) {
            nodes[static_cast<std::size_t>(m)] = CodeTreeNode{};
            nodes[static_cast<std::size_t>(m)].weight = counts[static_cast<std::size_t>(v)];
            nodes[static_cast<std::size_t>(m++)].value = static_cast<std::int16_t>(v);
        }
    }
    // k keeps the leaf count because m grows each round; k leaves need k - 1 joins, so a single
    // leaf makes no inner node and the function returns that leaf's index 0.
    for (int round = 0, k = m; round < k - 1; ++round) {
        int first = -1;
        int second = -1;
        // The scan covers every node built so far, inner ones included, so a joined node competes
        // with the remaining leaves.
        for (int i = 0; i < m; ++i) {
            const CodeTreeNode& node = nodes[static_cast<std::size_t>(i)];
            if (node.parent >= 0)
                continue;
            // first and second hold the two lightest free nodes met so far; comparisons are
            // strict, so on equal weights the lower index stays, which is why ties go to index
            // order.
            if (first < 0) {
                first = i;
            } else if (second < 0) {
                second = i;
            } else {
                const std::int32_t wFirst = nodes[static_cast<std::size_t>(first)].weight;
                const std::int32_t wSecond = nodes[static_cast<std::size_t>(second)].weight;
                if (node.weight < wFirst) {
                    if (node.weight < wSecond) {
                        // A node lighter than both replaces the heavier of the two, or first when
                        // they weigh the same; with first 3, second 2 and a node of 1, first
                        // becomes the node and second keeps 2.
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
        // Each joined node goes right after all existing nodes, so after the last round the root
        // sits at index 2k - 2, the value returned.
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

TEST(He3CodeTree, PicksTheSameNodesAsAFullScan) {
    // Ties decide the picks, so most tables draw weights from a few values.
    std::mt19937 rng(7);
    // A spread of 1 makes every weight equal, 4 gives many ties and 100000 mostly distinct
    // weights; a value drawn twice just has its count overwritten, so a table may hold fewer
    // values than drawn.
    for (int trial = 0; trial < 3000; ++trial) {
        He3Counts counts{};
        const int values = 1 + static_cast<int>(rng() % 256);
        const std::uint32_t spread = trial % 3 == 0 ? 1 : trial % 3 == 1 ? 4 : 100000;
        for (int v = 0; v < values; ++v)
            counts[rng() % 256] = 1 + static_cast<std::int32_t>(rng() % spread);
        CodeTree expected{};
        CodeTree actual{};
        const int expectedRoot = FullScanCodeTree(counts, expected);
        // The root index must match before any node is compared, and then every node up to it must
        // agree in all five fields.
        ASSERT_EQ(BuildCodeTree(counts, actual), expectedRoot) << "trial " << trial;
        for (int i = 0; i <= expectedRoot; ++i) {
            const auto& e = expected[static_cast<std::size_t>(i)];
            const auto& a = actual[static_cast<std::size_t>(i)];
            ASSERT_TRUE(e.parent == a.parent && e.zeroChild == a.zeroChild &&
                        e.oneChild == a.oneChild && e.value == a.value && e.weight == a.weight)
                << "trial " << trial << ", node " << i;
        }
    }
}

// Inputs of many sizes and distributions, each checked against its own round trip.
Bytes Generate(const std::string& kind, std::size_t size, std::mt19937& rng) {
    // Unknown kinds fall through to text; "two values" makes about one byte in five FF, "skewed"
    // caps the geometric draws at 255, and "all values once" holds only 0 to size - 1 when size is
    // below 256.
    Bytes out(size);
    if (kind == "uniform") {
        for (auto& b : out)
            b = static_cast<std::uint8_t>(rng());
    } else if (kind == "one value") {
        std::fill(out.begin(), out.end(), std::uint8_t{0xA5});
    } else if (kind == "two values") {
        for (auto& b : out)
            b = (rng() % 5 == 0) ? 0xFF : 0x00;
    } else if (kind == "skewed") {
        std::geometric_distribution<int> geo(0.6);
        for (auto& b : out)
            b = static_cast<std::uint8_t>(std::min(geo(rng), 255));
    } else if (kind == "all values once, rest zero") {
        for (std::size_t i = 0; i < size; ++i)
            out[i] = i < 256 ? static_cast<std::uint8_t>(i) : 0;
        std::shuffle(out.begin(), out.end(), rng);
    } else {  // text
        static const char* const words[] = {"the ",    "engine ", "of ", "files, ",
                                            "and\r\n", "Quill ",  "z",   "scramble. "};
        std::string s;
        while (s.size() < size)
            s += words[rng() % 8];
        std::copy_n(s.begin(), size, out.begin());
    }
    return out;
}

TEST(He3RoundTrip, HoldsForManySizesAndDistributions) {
    std::mt19937 rng(20240611);
    const std::size_t sizes[] = {0,     1,     2,     3,     7,      8,      9,
                                 255,   256,   257,   999,   1000,   1001,   9999,
                                 10000, 10001, 65536, 99999, 100003, 262147, 1u << 20};
    for (const char* kind :
         {"uniform", "one value", "two values", "skewed", "all values once, rest zero", "text"}) {
        for (const std::size_t size : sizes) {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(size));
            const Bytes input = Generate(kind, size, rng);
            const Bytes block = Encode(input);
            ASSERT_GE(block.size(), 4u);
            // Stored exactly when there is no coded data: fewer than two values.
            const bool oneValue =
                std::all_of(input.begin(), input.end(), [&](auto b) { return b == input[0]; });
            // block[2] is the third header byte, 30 for stored and 33 for coded; a code tree never
            // needs more than 8 bits per byte, so coded data never outgrows the input and only
            // single-value input is stored.
            EXPECT_EQ(block[2] == 0x30, oneValue);
            if (block[2] == 0x33) {
                // 11 header bytes, at most 256 table pairs (512 bytes) and at most 256 codes of
                // 255 bits (65280 bits, 8160 bytes), plus data no larger than the input.
                EXPECT_LE(block.size(), input.size() + 11 + 512 + 8160);
            } else {
                EXPECT_EQ(block.size(), input.size() + 4);
            }
            std::int16_t status = -1;
            EXPECT_EQ(Decode(block, &status), input);
            EXPECT_EQ(status, 0);  // the check byte matches
        }
    }
}

// Counts growing like the Fibonacci numbers give the deepest trees: value i occurs
// F(i + 1) times, so the two rarest values get codes of (values - 1) bits.
Bytes FibonacciInput(int values, std::mt19937& rng) {
    // With 4 values the counts are 1, 1, 2, 3: the joins make 2, then 4, then 7, giving code
    // lengths 3, 3, 2 and 1, the longest being values - 1.
    Bytes out;
    std::uint32_t a = 1;
    std::uint32_t b = 1;
    for (int v = 0; v < values; ++v) {
        // For 30 values the counts add up to F(32) - 1, 2178308 bytes, well inside the unsigned
        // 32-bit counters.
        out.insert(out.end(), a, static_cast<std::uint8_t>(v));
        const std::uint32_t next = a + b;
        a = b;
        b = next;
    }
    std::shuffle(out.begin(), out.end(), rng);
    return out;
}

TEST(He3RoundTrip, HoldsForTheDeepestTreesCountsAllow) {
    std::mt19937 rng(7);
    // 14, 28 and 56 bits are where the packer changes how many codes share a store.
    for (const int values : {15, 16, 29, 30}) {
        SCOPED_TRACE(values);
        const Bytes input = FibonacciInput(values, rng);
        const Bytes block = Encode(input);
        ASSERT_EQ(block[2], 0x33);
        int longest = 0;
        for (int j = 0; j < values; ++j)
            longest = std::max<int>(longest, block[12 + 2 * j]);
        EXPECT_EQ(longest, values - 1);
        EXPECT_EQ(Decode(block), input);
    }
}

// The block written bit by bit from the format alone: the full-scan tree, each code read
// off the path from its leaf up to the root, every section LSB-first from a fresh byte.
class BitAppender {
public:
    // A fresh zero byte starts at every multiple of 8 bits, and bit j lands at position j mod 8 of
    // its byte, so the first bit is the lowest.
    void Put(bool bit) {
        if (bits_ % 8 == 0)
            bytes_.push_back(0);
        if (bit)
            bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | 1u << (bits_ % 8));
        ++bits_;
    }
    void PutCode(const std::vector<bool>& code) {
        for (const bool bit : code)
            Put(bit);
    }
    // Appends the bits so far to `out`, padding the last byte with zeros.
    void MoveTo(Bytes& out) {
        // The reset makes the next section start on a new byte, which is how code bits and data
        // bits each begin aligned in the block.
        out.insert(out.end(), bytes_.begin(), bytes_.end());
        bytes_.clear();
        bits_ = 0;
    }

private:
    Bytes bytes_;
    std::size_t bits_ = 0;
};

Bytes ReferenceEncode(const Bytes& input) {
    const Bytes stored = [&] {
        Bytes block = Text("HE0\r");
        block.insert(block.end(), input.begin(), input.end());
        return block;
    }();
    He3Counts counts{};
    std::uint8_t check = 0;
    for (const std::uint8_t b : input) {
        ++counts[b];
        check ^= b;
    }
    // Fewer than two distinct values leave nothing to code, so the stored form is returned.
    const auto k = std::count_if(counts.begin(), counts.end(), [](auto c) { return c > 0; });
    if (k < 2)
        return stored;
    CodeTree nodes{};
    FullScanCodeTree(counts, nodes);
    std::vector<std::vector<bool>> codes(256);
    // Walking up from each of the k leaves, each bit goes to the front, 1 when the node is its
    // parent's one child, so the code reads from the root down; for A in "41 42 43" this gives 1
    // then 0.
    for (int leaf = 0; leaf < k; ++leaf) {
        std::vector<bool> code;
        for (int node = leaf; nodes[static_cast<std::size_t>(node)].parent >= 0;) {
            const int parent = nodes[static_cast<std::size_t>(node)].parent;
            code.insert(code.begin(), nodes[static_cast<std::size_t>(parent)].oneChild == node);
            node = parent;
        }
        codes[static_cast<std::size_t>(nodes[static_cast<std::size_t>(leaf)].value)] = code;
    }
    std::uint64_t dataBits = 0;
    for (std::size_t v = 0; v < 256; ++v)
        dataBits += std::uint64_t{static_cast<std::uint32_t>(counts[v])} * codes[v].size();
    // Coding is kept when its data bytes equal the input size and dropped only when they exceed
    // it; header and table are not counted.
    if ((dataBits + 7) / 8 > input.size())
        return stored;

    Bytes block = Text("HE3\r");
    block.push_back(check);
    // The length goes out little-endian, as do the two bytes of k; k = 256 is written as 00 01.
    for (int b = 0; b < 4; ++b)
        block.push_back(static_cast<std::uint8_t>(input.size() >> (8 * b)));
    block.push_back(static_cast<std::uint8_t>(k));
    block.push_back(static_cast<std::uint8_t>(k >> 8));
    BitAppender bits;
    // Table entries and code bits both follow value order, not node order.
    for (std::size_t v = 0; v < 256; ++v) {
        if (!codes[v].empty()) {
            block.push_back(static_cast<std::uint8_t>(v));
            block.push_back(static_cast<std::uint8_t>(codes[v].size()));
            bits.PutCode(codes[v]);
        }
    }
    bits.MoveTo(block);
    for (const std::uint8_t b : input)
        bits.PutCode(codes[b]);
    bits.MoveTo(block);
    return block;
}

// The encoder's pieces as the overlapped scrambling runs them: counted by two encoders
// in random pieces and merged, packed in other random pieces. They take n > 0.
Bytes EncodeInPieces(const Bytes& input, std::mt19937& rng) {
    if (input.empty())
        return ReferenceEncode(input);
    // Six random cut points plus both ends, sorted; repeated points make empty pieces, which Count
    // and Pack must accept.
    const auto cuts = [&] {
        std::vector<std::size_t> at = {0, input.size()};
        for (int i = 0; i < 6 && !input.empty(); ++i)
            at.push_back(rng() % (input.size() + 1));
        std::sort(at.begin(), at.end());
        return at;
    };
    He3Encoder encoder;
    He3Encoder other;
    std::vector<std::size_t> at = cuts();
    for (std::size_t i = 0; i + 1 < at.size(); ++i)
        (i % 2 == 0 ? encoder : other).Count(input.data() + at[i], at[i + 1] - at[i]);
    encoder.Merge(other);
    encoder.Plan(static_cast<std::int32_t>(input.size()));
    if (encoder.Stored())
        return ReferenceEncode(input);  // not the pieces' business
    // Plan fixes BlockSize; the extra kPackSlack bytes give the packer room past the block's end
    // and are cut off by the resize below.
    Bytes block(encoder.BlockSize() + He3Encoder::kPackSlack);
    encoder.WriteHead(block.data());
    He3Encoder::Packer packer(encoder, block.data());
    at = cuts();
    for (std::size_t i = 0; i + 1 < at.size(); ++i) {
        packer.Pack(input.data() + at[i], at[i + 1] - at[i]);
        // The value Final reports must stay within BlockSize after every piece and equal it once
        // Finish has run.
        EXPECT_LE(packer.Final(), encoder.BlockSize());
    }
    packer.Finish();
    EXPECT_EQ(packer.Final(), encoder.BlockSize());
    block.resize(encoder.BlockSize());
    return block;
}

TEST(He3Encode, WritesTheBlockTheFormatGivesWholeAndInPieces) {
    std::mt19937 rng(1793);
    std::vector<std::size_t> sizes;
    for (std::size_t size = 0; size <= 64; ++size)
        sizes.push_back(size);
    for (const std::size_t size : {127, 999, 1001, 4099, 10007, 65537, 100003})
        sizes.push_back(size);
    const std::string kinds[] = {
        "uniform", "one value", "two values", "skewed", "all values once, rest zero", "text"};
    for (const std::string& kind : kinds) {
        for (const std::size_t size : sizes) {
            SCOPED_TRACE(kind + " " + std::to_string(size));
            // Odd starts too: the input need not be aligned.
            Bytes padded = Generate(kind, size + 3, rng);
            const Bytes input(padded.begin() + 3, padded.end());
            const Bytes expected = ReferenceEncode(input);
            // The one-call encoder and the piecewise one must both give the reference's bytes
            // exactly, for every size from 0 to 64 and larger odd sizes.
            ASSERT_EQ(Encode(input), expected);
            ASSERT_EQ(EncodeInPieces(input, rng), expected);
        }
    }
    // Trees up to 29 bits deep, where the packer changes how many codes share a store.
    for (const int values : {9, 12, 13, 15, 16, 19, 20, 29, 30}) {
        SCOPED_TRACE(values);
        // 9 to 30 values give longest codes of 8 to 29 bits.
        const Bytes input = FibonacciInput(values, rng);
        const Bytes expected = ReferenceEncode(input);
        ASSERT_EQ(Encode(input), expected);
        ASSERT_EQ(EncodeInPieces(input, rng), expected);
    }
}

// A caterpillar tree: value i < 255 has i ones then a zero, value 255 has 255 ones.
std::string CaterpillarCode(int value) {
    // Value 3 gives "1110", 254 gives 254 ones and a zero, and 255 gives 255 ones with no zero.
    return value < 255 ? std::string(static_cast<std::size_t>(value), '1') + "0"
                       : std::string(255, '1');
}

TEST(He3Codes, AssignCodesReaches255BitsAndInsertCodeRebuildsTheTree) {
    CodeTree nodes{};
    // Leaves 0..255, inner node 256 + i joins leaf i (zero) and the rest (one).
    for (int v = 0; v < 256; ++v)
        nodes[static_cast<std::size_t>(v)].value = static_cast<std::int16_t>(v);
    // Inner 256 is the root; inner 510 (i = 254) ends the chain with leaves 254 and 255, so value
    // 255 sits 255 levels deep.
    for (int i = 0; i < 255; ++i) {
        CodeTreeNode& inner = nodes[static_cast<std::size_t>(256 + i)];
        inner.zeroChild = static_cast<std::int16_t>(i);
        inner.oneChild = static_cast<std::int16_t>(i == 254 ? 255 : 257 + i);
    }
    SymbolCodes codes{};
    // The walk starts at the root, node 256, with an empty prefix.
    AssignCodes(nodes, 256, SymbolCode{}, codes);
    for (int v = 0; v < 256; ++v) {
        std::string bits;
        for (int j = 0; j < codes[static_cast<std::size_t>(v)].length; ++j)
            bits += codes[static_cast<std::size_t>(v)].Bit(j) ? '1' : '0';
        ASSERT_EQ(bits, CaterpillarCode(v)) << v;
    }

    CodeTree rebuilt{};
    // count is the number of nodes in use; one to start, plus 254 further inner nodes and 256
    // leaves, makes the 511 expected after all values.
    int count = 1;
    for (int v = 0; v < 256; ++v)
        InsertCode(rebuilt, count, v, codes[static_cast<std::size_t>(v)]);
    EXPECT_EQ(count, 511);
    // Below leaf 0 ("0"): "00" takes the 512th and last node, "000" finds no room.
    SymbolCode extra;
    extra.Append(false);
    extra.Append(false);
    // "00" passes through the node reached by "0" and adds one below it, reaching 512; "000" would
    // need a 513th node, so it throws and count stays.
    InsertCode(rebuilt, count, 1, extra);
    EXPECT_EQ(count, kHe3MaxNodes);
    extra.Append(false);
    EXPECT_THROW(InsertCode(rebuilt, count, 1, extra), RuntimeError);
    EXPECT_EQ(count, kHe3MaxNodes);
}

TEST(He3Codes, AssignCodesStopsAtTheLengthLimitOnACycle) {
    CodeTree nodes{};
    // Node 0 is its own child both ways, so the walk never reaches a leaf and the code grows until
    // the 255-bit limit stops it with the subscript error.
    nodes[0].zeroChild = 0;
    nodes[0].oneChild = 0;
    SymbolCodes codes{};
    try {
        AssignCodes(nodes, 0, SymbolCode{}, codes);
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::SubscriptOutOfRange);
    }
}

TEST(He3Codes, BitWriterPacks255BitCodesAfterAnyOffset) {
    std::mt19937 rng(3);
    // 0, 1 and 7 leading bits make the code start at the first, second and last bit of a byte.
    for (const unsigned offset : {0u, 1u, 7u}) {
        SymbolCode code;
        std::string bits(offset, '1');
        for (int j = 0; j < 255; ++j) {
            const bool bit = rng() % 2 != 0;
            code.Append(bit);
            bits += bit ? '1' : '0';
        }
        // 7 + 255 bits fit in 33 bytes, well inside the 72; the result is cut at the pointer
        // Finish returns before comparing.
        Bytes out(64 + 8, 0xCC);
        he3::BitWriter writer(out.data());
        // (1 << offset) - 1 is offset one-bits, none for offset 0, matching the ones that begin
        // the expected string.
        writer.Add((1u << offset) - 1, offset);
        writer.PutCode(code);
        const std::size_t end = static_cast<std::size_t>(writer.Finish() - out.data());
        out.resize(end);
        EXPECT_EQ(out, testing::PackBitString(bits)) << offset;
    }
}

TEST(He3Decode, Decodes255BitCodes) {
    std::mt19937 rng(11);
    std::vector<std::pair<int, std::string>> codes;
    for (int v = 0; v < 256; ++v)
        codes.emplace_back(v, CaterpillarCode(v));
    Bytes input(3000);
    for (auto& b : input)  // mostly long codes, some short
        b = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() % 12 : 200 + rng() % 56);
    const Bytes block = testing::CodedBlock(codes, input);
    std::int16_t status = -1;
    EXPECT_EQ(Decode(block, &status), input);
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace crds

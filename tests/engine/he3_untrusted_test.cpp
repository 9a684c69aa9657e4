// HE3 decoder on blocks nobody should trust: odd trees, bad tables, truncated and
// bit-flipped blocks, random well-formed-looking blocks. Every outcome is compared with
// a plain bit-by-bit decoder written straight from the block rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/he3.h"
#include "fuzz/checks/he3_reference_decoder.h"
#include "platform/runtime_error.h"
#include "support/he3_blocks.h"

namespace crds {
namespace {

using testing::Bytes;
using testing::RawCodedBlock;

// The bit-by-bit decoder that the fuzzers hold the engine to.
using Outcome = fuzz::He3Outcome;

std::string Describe(const Outcome& o) {
    std::string s = o.error ? "error " + std::to_string(static_cast<std::int32_t>(*o.error))
                            : "ok, status " + std::to_string(o.status);
    return s + ", " + std::to_string(o.bytes.size()) + " bytes, " +
           std::to_string(o.progress.size()) + " checkpoints";
}

Outcome RunEngine(const Bytes& input) {
    Outcome o;
    CryptControl control;
    control.progress = -1;
    // The pump runs just before a checkpoint stores its value, so it sees the previous one.
    int pumps = 0;
    std::vector<std::int16_t> seen;
    control.pumpEvents = [&] {
        if (pumps++ > 0)
            seen.push_back(control.progress);
    };
    o.bytes = input;
    o.status = 0;
    try {
        o.status = StatusNumber(
            HuffmanDecode(o.bytes, static_cast<std::int32_t>(o.bytes.size()), control));
    } catch (const RuntimeError& e) {
        o.error = e.number();
    }
    if (pumps > 0)
        seen.push_back(control.progress);
    o.progress = seen;
    return o;
}

void ExpectSameAsReference(const Bytes& block) {
    const Outcome expected = fuzz::He3ReferenceDecoder().Run(block);
    const Outcome actual = RunEngine(block);
    ASSERT_TRUE(actual == expected)
        << "engine: " << Describe(actual) << "\nreference: " << Describe(expected);
}

ErrorNumber ErrorOf(const Bytes& block) {
    const Outcome o = RunEngine(block);
    EXPECT_EQ(o.bytes, block) << "the array must stay as it was";
    return o.error.value_or(ErrorNumber{0});
}

Bytes Encode(Bytes data) {
    CryptControl state;
    HuffmanEncode(data, static_cast<std::int32_t>(data.size()), state);
    return data;
}

Bytes RandomText(std::size_t size, std::mt19937& rng) {
    static const char* const words[] = {"alpha ", "beta ", "gamma\n", "delta, ", "x", "Q "};
    std::string s;
    while (s.size() < size)
        s += words[rng() % 6];
    return Bytes(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(size));
}

// Counts like the Fibonacci numbers: codes up to `values` - 1 bits, past the lookup.
Bytes DeepInput(int values, std::mt19937& rng) {
    Bytes out;
    std::uint32_t a = 1;
    std::uint32_t b = 1;
    for (int v = 0; v < values; ++v) {
        out.insert(out.end(), a, static_cast<std::uint8_t>(v * 13));
        const std::uint32_t next = a + b;
        a = b;
        b = next;
    }
    std::shuffle(out.begin(), out.end(), rng);
    return out;
}

TEST(He3Untrusted, HeaderAndTableFaultsAreSubscriptErrors) {
    const std::vector<std::pair<int, int>> ab = {{0x41, 1}, {0x42, 1}};
    struct Case {
        const char* what;
        Bytes block;
    };
    const Case cases[] = {
        {"shorter than the length field", {0x48, 0x45, 0x33, 0x0D, 0x03, 0x02, 0x00, 0x00}},
        {"no value count", {0x48, 0x45, 0x33, 0x0D, 0x03, 0x02, 0x00, 0x00, 0x00, 0x02}},
        {"negative length", RawCodedBlock(0, -2, 2, ab, "01", "01")},
        {"k of 1", RawCodedBlock(0, 2, 1, {{0x41, 1}}, "0", "00")},
        {"k of 0", RawCodedBlock(0, 2, 0, {}, "", "00")},
        {"negative k", RawCodedBlock(0, 2, -3, ab, "01", "01")},
        {"k of 257", RawCodedBlock(0, 2, 257, ab, "01", "01")},
        {"table past the end", RawCodedBlock(0, 2, 3, ab, "", "")},
        {"code length 0", RawCodedBlock(0, 2, 2, {{0x41, 1}, {0x42, 0}}, "0", "00")},
        {"code bits past the end", RawCodedBlock(0, 2, 2, {{0x41, 9}, {0x42, 9}}, "0", "")},
        // 16 code bits end on a byte boundary: the reader looks at the next byte.
        {"nothing after whole code bytes",
         RawCodedBlock(0, 2, 2, {{0x41, 8}, {0x42, 8}}, "0000000010000000", "")},
        // Codes 0 and 10; data 0, 10, then 11: the node "1" has no one-child.
        {"path to a missing child",
         RawCodedBlock(0x03, 3, 2, {{0x41, 1}, {0x42, 2}}, "010", "01011")},
        {"more than 512 nodes",
         [] {
             std::vector<std::pair<int, int>> table;
             std::string bits;
             std::mt19937 rng(1);
             for (int v = 0; v < 256; ++v) {
                 table.emplace_back(v, 40);
                 for (int j = 0; j < 40; ++j)
                     bits += rng() % 2 ? '1' : '0';
             }
             return RawCodedBlock(0, 4, 256, table, bits, "0000");
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ErrorOf(c.block), ErrorNumber::SubscriptOutOfRange);
        ExpectSameAsReference(c.block);
    }
}

TEST(He3Untrusted, OddButReadableTreesFollowTheBitWalk) {
    struct Case {
        const char* what;
        Bytes block;
        Bytes expected;  // empty with status 5 where nothing sensible comes out
    };
    const Case cases[] = {
        // "0" is a prefix of "01": reaching the A node emits A, so B never comes out.
        {"value on an inner node", RawCodedBlock(0x41, 3, 2, {{0x41, 1}, {0x42, 2}}, "001", "000"),
         Bytes{0x41, 0x41, 0x41}},
        // Both values on the same path: the later one wins.
        {"two values, one code", RawCodedBlock(0x42, 1, 2, {{0x41, 2}, {0x42, 2}}, "1010", "10"),
         Bytes{0x42}},
        // A listed twice: its last length (2) counts; code bits go by value, not table order.
        {"value listed twice",
         RawCodedBlock(0x00, 2, 3, {{0x42, 1}, {0x41, 3}, {0x41, 2}}, "011", "0101"),
         Bytes{0x41, 0x41}},
        // Incomplete tree ({0, 10}) is fine while the data keeps to its paths.
        {"incomplete tree", RawCodedBlock(0x42, 3, 2, {{0x41, 1}, {0x42, 2}}, "010", "0100"),
         Bytes{0x41, 0x42, 0x41}},
        // The data ends before n values: what was decoded comes back, status 5.
        {"short data",
         RawCodedBlock(0x00, 1000, 2, {{0x41, 1}, {0x42, 1}}, "01", "01"),
         {0x41, 0x42, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = RunEngine(c.block);
        EXPECT_FALSE(o.error.has_value());
        EXPECT_EQ(o.bytes, c.expected);
        ExpectSameAsReference(c.block);
    }
}

TEST(He3Untrusted, EveryTruncationMatchesTheReference) {
    std::mt19937 rng(5);
    Bytes skewed(3000);
    for (auto& b : skewed)
        b = static_cast<std::uint8_t>(rng() % 7 == 0 ? rng() : rng() % 4);
    Bytes random(600);
    for (auto& b : random)
        b = static_cast<std::uint8_t>(rng());
    for (const Bytes& input : {RandomText(2500, rng), skewed, random, DeepInput(16, rng)}) {
        const Bytes block = Encode(input);
        for (std::size_t size = 0; size <= block.size(); ++size) {
            SCOPED_TRACE(size);
            const Bytes prefix(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(size));
            ExpectSameAsReference(prefix);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

TEST(He3Untrusted, BitFlipsMatchTheReference) {
    std::mt19937 rng(9);
    // Data spanning checkpoints, and codes beyond the lookup.
    for (const Bytes& block : {Encode(RandomText(30000, rng)), Encode(DeepInput(19, rng))}) {
        for (int trial = 0; trial < 800; ++trial) {
            Bytes flipped = block;
            const int flips = 1 + static_cast<int>(rng() % 3);
            for (int f = 0; f < flips; ++f) {
                // Mostly the header, table and code bits, where a flip changes the most.
                const std::size_t limit =
                    rng() % 2 ? std::min<std::size_t>(block.size(), 64) : block.size();
                flipped[rng() % limit] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            }
            SCOPED_TRACE(trial);
            ExpectSameAsReference(flipped);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// Blocks with a complete code tree of random shape (every bit path ends in a value) and
// random data: long walks that mix lookups, pairs and codes beyond the lookup.
TEST(He3Untrusted, RandomCompleteTreesMatchTheReference) {
    std::mt19937 rng(31);
    for (int trial = 0; trial < 400; ++trial) {
        const std::size_t k = 2 + rng() % 255;
        const std::size_t maxDepth = 2 + rng() % 30;
        std::vector<std::string> leaves = {"0", "1"};
        for (int attempts = 0; leaves.size() < k && attempts < 100000; ++attempts) {
            // Splitting the newest leaf now and then grows deep branches.
            const std::size_t i = rng() % 3 == 0 ? leaves.size() - 1 : rng() % leaves.size();
            if (leaves[i].size() >= maxDepth)
                continue;
            const std::string code = leaves[i];
            leaves[i] = code + "0";
            leaves.push_back(code + "1");
        }
        std::vector<int> values(256);
        for (int v = 0; v < 256; ++v)
            values[static_cast<std::size_t>(v)] = v;
        std::shuffle(values.begin(), values.end(), rng);
        values.resize(leaves.size());
        std::vector<std::pair<int, std::string>> codes;
        for (std::size_t j = 0; j < leaves.size(); ++j)
            codes.emplace_back(values[j], leaves[j]);
        std::sort(codes.begin(), codes.end());
        std::vector<std::pair<int, int>> table;
        std::string codeBits;
        for (const auto& [value, bits] : codes) {
            table.emplace_back(value, static_cast<int>(bits.size()));
            codeBits += bits;
        }
        std::string dataBits;
        const std::size_t dataBitCount = rng() % (trial % 20 == 0 ? 300000 : 3000);
        for (std::size_t j = 0; j < dataBitCount; ++j)
            dataBits += rng() % 2 ? '1' : '0';
        const auto n = static_cast<std::int32_t>(rng() % 4 == 0 ? 0x7FFFFFFF : rng() % 5000 + 1);
        const Bytes block = RawCodedBlock(static_cast<std::uint8_t>(rng()), n,
                                          static_cast<std::int16_t>(k), table, codeBits, dataBits);
        SCOPED_TRACE(trial);
        ExpectSameAsReference(block);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Blocks whose tables are plausible but random: code lengths that overfill or underfill
// the tree, prefixes, duplicates, long codes beyond the lookup, random data.
TEST(He3Untrusted, RandomTablesMatchTheReference) {
    std::mt19937 rng(13);
    for (int trial = 0; trial < 3000; ++trial) {
        const int k = 2 + static_cast<int>(rng() % (trial % 4 == 0 ? 255 : 12));
        const int maxLength = 1 + static_cast<int>(rng() % (trial % 3 == 0 ? 20 : 9));
        std::vector<std::pair<int, int>> table;
        int codeBitCount = 0;
        std::array<bool, 256> seen{};
        for (int j = 0; j < k; ++j) {
            const int value = static_cast<int>(rng() % 256);
            const int length = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxLength));
            table.emplace_back(value, length);
            if (!seen[static_cast<std::size_t>(value)])
                codeBitCount += length;
            seen[static_cast<std::size_t>(value)] = true;  // roughly; the reader decides
        }
        std::string codeBits;
        for (int j = 0; j < codeBitCount; ++j)
            codeBits += rng() % 2 ? '1' : '0';
        std::string dataBits;
        const int dataBitCount = static_cast<int>(rng() % (trial % 50 == 0 ? 200000 : 400));
        for (int j = 0; j < dataBitCount; ++j)
            dataBits += rng() % 2 ? '1' : '0';
        const auto n = static_cast<std::int32_t>(rng() % 3 == 0 ? 0x7FFFFFFF : rng() % 300 + 1);
        const Bytes block = RawCodedBlock(static_cast<std::uint8_t>(rng()), n,
                                          static_cast<std::int16_t>(k), table, codeBits, dataBits);
        SCOPED_TRACE(trial);
        ExpectSameAsReference(block);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(He3Untrusted, ValidBlocksMatchTheReferenceIncludingCheckpoints) {
    std::mt19937 rng(17);
    for (const std::size_t size : {1u, 17u, 9999u, 10000u, 80001u, 200000u}) {
        Bytes input = RandomText(size, rng);
        if (size == 80001u) {
            for (auto& b : input)
                b = static_cast<std::uint8_t>(rng());
        }
        SCOPED_TRACE(size);
        ExpectSameAsReference(Encode(input));
    }
}

TEST(He3Untrusted, AHugeLengthWithLittleDataDecodesWhatIsThere) {
    // n = 2^31 - 1, 20 data bytes of 1-bit codes: 160 values at most.
    std::string dataBits;
    for (int i = 0; i < 160; ++i)
        dataBits += i % 3 == 0 ? '1' : '0';
    const Bytes block = RawCodedBlock(0x55, 0x7FFFFFFF, 2, {{0x41, 1}, {0x42, 1}}, "01", dataBits);
    const Outcome o = RunEngine(block);
    EXPECT_FALSE(o.error.has_value());
    EXPECT_EQ(o.bytes.size(), 160u);
    EXPECT_EQ(o.status, 5);
    ExpectSameAsReference(block);
}

}  // namespace
}  // namespace crds

namespace crds {
namespace {

// Codes A = `length` zeros and B = "1". Data: `lead` B's, then A's until the last one
// ends just past the block's 10000th byte, where the first checkpoint falls, then
// `tail`. n counts up to that last A, or covers the tail too when `intoTail`.
Bytes StraddlingBlock(int length, int lead, const std::string& tail, bool intoTail) {
    const std::vector<std::pair<int, int>> table = {{0x41, length}, {0x42, 1}};
    const std::string codeBits = std::string(static_cast<std::size_t>(length), '0') + "1";
    const std::size_t dataStart = 11 + 4 + (codeBits.size() + 7) / 8;
    const std::size_t boundary = (10000 - dataStart) * 8;
    std::string dataBits(static_cast<std::size_t>(lead), '1');
    std::int32_t n = lead;
    while (dataBits.size() <= boundary) {
        dataBits += std::string(static_cast<std::size_t>(length), '0');
        ++n;
    }
    if (intoTail)
        n = 0x7FFFFFFF;
    return RawCodedBlock(0, n, 2, table, codeBits, dataBits + tail);
}

// Wherever the lookups stand, the n-th value coming in the byte after a checkpoint
// must leave that checkpoint in place.
TEST(He3Untrusted, CheckpointsHoldWhenValuesStraddleThem) {
    for (const int length : {3, 5, 6, 11, 12}) {
        for (int lead = 0; lead < 48; ++lead) {
            SCOPED_TRACE(std::to_string(length) + " " + std::to_string(lead));
            // The tail keeps the block's end, and its own margins, out of the way.
            const Bytes block = StraddlingBlock(length, lead, std::string(128, '1'), false);
            // The data checkpoint at byte 10000 of about 10003 reports 95.
            ASSERT_EQ(RunEngine(block).progress.front(), 95);
            ExpectSameAsReference(block);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// A missing child right after a checkpoint: cancelling there wins over the error.
TEST(He3Untrusted, CancelAtACheckpointComesBeforeAnErrorAfterIt) {
    const Bytes block = StraddlingBlock(12, 0, "01", true);  // "01" leads nowhere
    EXPECT_EQ(RunEngine(block).error, ErrorNumber::SubscriptOutOfRange);

    CryptControl state;
    state.pumpEvents = [&] { state.cancel = true; };
    Bytes data = block;
    EXPECT_NO_THROW(HuffmanDecode(data, static_cast<std::int32_t>(data.size()), state));
    EXPECT_EQ(data, block);
}

}  // namespace
}  // namespace crds

// HE3 checkpoints: the progress each pass reports, and cancelling at any checkpoint
// leaving the caller's array as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/he3.h"

namespace crds {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(std::size_t size) {
    static const char* const words[] = {"stone ", "river ", "lantern ", "of ", "the\n"};
    std::mt19937 rng(23);
    std::string s;
    while (s.size() < size)
        s += words[rng() % 5];
    return Bytes(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(size));
}

std::int16_t Round(double progress) {
    return static_cast<std::int16_t>(std::nearbyint(progress));
}

// Runs a coder with a pump that records the progress stored by each checkpoint (the pump
// runs just before the next one stores its own) and cancels at pump number `cancelAt`.
struct Recorder {
    CryptControl control;
    std::vector<std::int16_t> stored;
    int pumps = 0;
    int cancelAt = -1;

    Recorder() {
        control.progress = -1;
        control.pumpEvents = [this] {
            if (pumps > 0)
                stored.push_back(control.progress);
            if (++pumps == cancelAt)
                control.cancel = true;
        };
    }
    void Finish() {
        if (pumps > 0 && !control.cancel)
            stored.push_back(control.progress);
    }
};

TEST(He3Checkpoints, EncodeReportsCountingThenCheckByteThenPacking) {
    const Bytes input = Text(123457);
    const auto n = static_cast<std::int32_t>(input.size());
    std::vector<std::int16_t> expected;
    for (std::int32_t i = 0; i < n; i += 1000)
        expected.push_back(Round(3.0 * i / n));  // 0..3
    for (std::int32_t i = 0; i < n; i += 10000)
        expected.push_back(Round(3.0 * i / n + 3));  // 3..6
    for (std::int32_t i = 0; i < n; i += 10000)
        expected.push_back(Round(44.0 * i / n + 6));  // 6..50
    ASSERT_EQ(expected.front(), 0);
    ASSERT_EQ(expected.back(), 49);

    Recorder r;
    Bytes data = input;
    HuffmanEncode(data, n, r.control);
    r.Finish();
    EXPECT_EQ(r.stored, expected);
}

TEST(He3Checkpoints, DecodeReportsTheDataWalkThenTheCheck) {
    Bytes block = Text(150001);
    CryptControl plain;
    HuffmanEncode(block, static_cast<std::int32_t>(block.size()), plain);
    const auto length = static_cast<std::int32_t>(block.size());
    std::vector<std::int16_t> expected;
    // The last value ends in the block's last byte, so the walk stops before its checkpoint.
    for (std::int32_t p = 10000; p < length; p += 10000)
        expected.push_back(Round(50.0 * p / length + 45));  // 45..95
    for (std::int32_t i = 0; i < 150001; i += 10000)
        expected.push_back(Round(50.0 * i / 150001 + 50));  // 50..100

    Recorder r;
    EXPECT_EQ(HuffmanDecode(block, length, r.control), CryptStatusCode::Success);
    r.Finish();
    EXPECT_EQ(block, Text(150001));
    EXPECT_EQ(r.stored, expected);
}

// Cancels at each pump number in `at` and checks that the array and the stored
// progress stay as they were.
template <typename Coder>
void ExpectCancelLeavesArray(const Bytes& input, const std::vector<int>& at, Coder coder) {
    for (const int cancelAt : at) {
        SCOPED_TRACE(cancelAt);
        Recorder r;
        r.cancelAt = cancelAt;
        Bytes data = input;
        coder(data, r.control);
        EXPECT_TRUE(r.control.cancel);
        EXPECT_EQ(r.pumps, cancelAt) << "returns at the cancelling checkpoint";
        EXPECT_EQ(data, input);
        const std::int16_t before = r.stored.empty() ? -1 : r.stored.back();
        EXPECT_EQ(r.control.progress, before);
    }
}

TEST(He3Checkpoints, CancelLeavesTheArrayAsItWas) {
    const Bytes text = Text(25000);  // encode: 25 + 3 + 3 checkpoints
    const auto encode = [](Bytes& data, CryptControl& control) {
        HuffmanEncode(data, static_cast<std::int32_t>(data.size()), control);
    };
    const auto decode = [](Bytes& data, CryptControl& control) {
        HuffmanDecode(data, static_cast<std::int32_t>(data.size()), control);
    };
    ExpectCancelLeavesArray(text, {1, 13, 25, 26, 28, 29, 31}, encode);
    ExpectCancelLeavesArray(Bytes(5000, 0x11), {1, 5}, encode);  // stored form

    Bytes block = text;
    CryptControl plain;
    HuffmanEncode(block, static_cast<std::int32_t>(block.size()), plain);
    ASSERT_GT(block.size(), 10000u);
    ASSERT_LT(block.size(), 20000u);  // decode: 1 data checkpoint + 3 check checkpoints
    ExpectCancelLeavesArray(block, {1, 2, 4}, decode);
}

}  // namespace
}  // namespace crds

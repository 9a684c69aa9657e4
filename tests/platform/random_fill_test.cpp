// The overwrite generator: every byte of a buffer is written, whatever its size, and
// what comes out does not compress (so a compressing file system stores all of it).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/random_fill.h"

namespace crds {
namespace {

TEST(RandomFill, FillsEveryByteAndLooksUniform) {
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{1} << 20}) {
        std::vector<std::uint8_t> buffer(size + 2, 0);
        FillRandom(std::span(buffer).subspan(1, size));
        EXPECT_EQ(buffer.front(), 0) << size;
        EXPECT_EQ(buffer.back(), 0) << size;
        if (size < (std::size_t{1} << 20))
            continue;
        // A megabyte of uniform bytes has each value about 4096 times; far from
        // that means a constant or a short cycle.
        std::array<std::size_t, 256> counts{};
        for (std::size_t i = 1; i <= size; ++i)
            ++counts[buffer[i]];
        for (const auto count : counts) {
            EXPECT_GT(count, 3500u);
            EXPECT_LT(count, 4700u);
        }
    }
}

TEST(RandomFill, TwoFillsDiffer) {
    std::vector<std::uint8_t> a(64), b(64);
    FillRandom(a);
    FillRandom(b);
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace crds

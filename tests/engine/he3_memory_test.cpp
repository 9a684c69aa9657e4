// HE3 memory: the encoder allocates the block and nothing else of the input's size; the
// decoder reserves only what the block's data can yield, whatever length it claims.
// Every allocation of this test program goes through the counting operator new below.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "engine/he3.h"
#include "support/he3_blocks.h"

namespace {

std::size_t gAllocatedBytes = 0;
std::size_t gLargestAllocation = 0;

}  // namespace

void* operator new(std::size_t size) {
    gAllocatedBytes += size;
    gLargestAllocation = std::max(gLargestAllocation, size);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace crds {
namespace {

using testing::Bytes;

struct AllocationScope {
    AllocationScope() { gAllocatedBytes = gLargestAllocation = 0; }
    std::size_t total() const { return gAllocatedBytes; }
    std::size_t largest() const { return gLargestAllocation; }
};

Bytes RandomText(std::size_t size) {
    static const char* const words[] = {"alpha ", "beta ", "gamma\n", "delta, "};
    std::mt19937 rng(29);
    std::string s;
    while (s.size() < size)
        s += words[rng() % 4];
    return Bytes(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(size));
}

TEST(He3Memory, EncodeAllocatesOnlyTheBlock) {
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        Bytes data = stored ? Bytes(1 << 20, 0x33) : RandomText(1 << 20);
        data.shrink_to_fit();
        CryptControl state;
        AllocationScope scope;
        HuffmanEncode(data, static_cast<std::int32_t>(data.size()), state);
        // The block itself, 8 spare bytes for the packer's last stores, and small change.
        EXPECT_LE(scope.total(), data.size() + 8 + 1024);
        EXPECT_LE(scope.largest(), data.size() + 8);
    }
}

TEST(He3Memory, DecodeReservesWhatTheDataCanYield) {
    // Claims 2^31 - 1 bytes; 20 data bytes with a shortest code of 1 bit yield 160 at most.
    const Bytes block = testing::RawCodedBlock(0x00, 0x7FFFFFFF, 3, {{1, 1}, {2, 2}, {3, 2}},
                                               "01011", std::string(160, '0'));
    Bytes data = block;
    CryptControl state;
    {
        AllocationScope scope;
        HuffmanDecode(data, static_cast<std::int32_t>(data.size()), state);
        EXPECT_EQ(data, Bytes(160, 0x01));
        EXPECT_LE(scope.largest(), 160u);
    }

    Bytes text = RandomText(1 << 20);
    HuffmanEncode(text, static_cast<std::int32_t>(text.size()), state);
    AllocationScope scope;
    HuffmanDecode(text, static_cast<std::int32_t>(text.size()), state);
    EXPECT_EQ(text.size(), std::size_t{1} << 20);
    EXPECT_LE(scope.total(), text.size() + 1024);
}

}  // namespace
}  // namespace crds

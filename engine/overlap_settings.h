#pragma once
// When scrambling a file runs its stages on two threads, and in what pieces. The
// cipher is one dependent chain per file, so on a big file the caller's thread does
// nothing but count and encipher while a second thread reads, packs and writes; below
// the threshold the thread costs more than it hides, and the file takes the
// single-threaded path. The bytes written are the same either way.

#include <cstddef>
#include <cstdint>
#include <limits>

namespace crds {

struct OverlapSettings {
    // Files of at least this many bytes are scrambled on two threads. 0: every file;
    // kNever: none.
    std::uint64_t threshold = kDefaultThreshold;
    // The pieces handed from one stage to the next (read, counted, packed, written).
    std::size_t piece = kDefaultPiece;

    static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
    // Measured with crds-bench --benchmark_filter=CryptFileOverlap (random content, best
    // of 7, one thread and two taking turns) on a 2-core machine: two threads took 8%
    // longer at 64 KiB, the same at 128 and 256 KiB, 5% less at 512 KiB, 6% at 1 MiB
    // and 12 to 14% from 2 MiB on.
    static constexpr std::uint64_t kDefaultThreshold = std::uint64_t{512} << 10;
    static constexpr std::size_t kDefaultPiece = std::size_t{256} << 10;
};

}  // namespace crds

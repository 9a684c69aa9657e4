// Enciphering and deciphering speed on a 64 MiB buffer, and the cost of one key
// schedule. Each buffer benchmark first checks that deciphering restores the input.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/cipher.h"
#include "engine/keys.h"

namespace {

// Every benchmark here works on one shared random buffer that Plain builds once. The two buffer
// benchmarks skip with an error unless RoundTripHolds confirms that a fresh keystream deciphers
// what enciphering changed; that check is computed once per process. Each timed iteration calls
// InitKeystream again before the buffer pass, so the buffer timings include the key schedule.
// BM_KeySchedule times the key schedule alone.
constexpr std::size_t kBufferSize = std::size_t{64} << 20;

std::vector<std::uint8_t> RandomBuffer(std::size_t size) {
    std::vector<std::uint8_t> data(size);
    // A fixed seed means every run benchmarks the same bytes. Each generator output is truncated
    // to its low byte.
    std::mt19937_64 rng(0x5eed);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(rng());
    return data;
}

const std::vector<std::uint8_t>& Plain() {
    static const std::vector<std::uint8_t> plain = RandomBuffer(kBufferSize);
    return plain;
}

// Enciphering must change the buffer. InitKeystream is then called again with the same keys, so
// that DecryptBuffer starts from the same schedule as the encipher pass, and it must restore the
// original bytes.
bool RoundTripHolds() {
    static const bool holds = [] {
        std::vector<std::uint8_t> data = Plain();
        crds::Cipher cipher;
        cipher.InitKeystream(crds::kKeyA, crds::kKeyB);
        cipher.EncryptBuffer(data.data(), data.size());
        if (data == Plain())
            return false;
        cipher.InitKeystream(crds::kKeyA, crds::kKeyB);
        cipher.DecryptBuffer(data.data(), data.size());
        return data == Plain();
    }();
    return holds;
}

void BM_Encipher(benchmark::State& state) {
    if (!RoundTripHolds()) {
        state.SkipWithError("round trip failed");
        return;
    }
    // The benchmark takes a private copy because the passes rewrite the buffer in place. Each
    // iteration works on the previous iteration's output.
    std::vector<std::uint8_t> data = Plain();
    crds::Cipher cipher;
    for (auto _ : state) {
        cipher.InitKeystream(crds::kKeyA, crds::kKeyB);
        cipher.EncryptBuffer(data.data(), data.size());
        // These two calls keep the compiler from treating the writes to data as unused and
        // dropping the pass.
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    // Throughput counts the whole buffer once per iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Encipher)->Unit(benchmark::kMillisecond);

void BM_Decipher(benchmark::State& state) {
    if (!RoundTripHolds()) {
        state.SkipWithError("round trip failed");
        return;
    }
    std::vector<std::uint8_t> data = Plain();
    crds::Cipher cipher;
    for (auto _ : state) {
        cipher.InitKeystream(crds::kKeyA, crds::kKeyB);
        cipher.DecryptBuffer(data.data(), data.size());
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Decipher)->Unit(benchmark::kMillisecond);

void BM_KeySchedule(benchmark::State& state) {
    crds::Cipher cipher;
    for (auto _ : state) {
        cipher.InitKeystream(crds::kKeyA, crds::kKeyB);
        benchmark::DoNotOptimize(cipher);
    }
}
BENCHMARK(BM_KeySchedule);

}  // namespace

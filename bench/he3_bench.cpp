// HE3 encode and decode speed on 64 MiB of random bytes and of generated English-like
// text, per byte of uncompressed data. Each input's round trip is checked once before
// anything is timed.
//
// BM_He3Count and BM_He3Pack time the encoder's two passes alone, in pieces of 1 MiB as
// the overlapped scrambling feeds them.
//
// BM_He3EncodeVsFloor sets the encoder against its floor on the same bytes, timed in
// turns within each iteration so that the ratio holds on a loaded machine: a plain byte
// histogram (four tables, summed) and a plain table-driven bit writer over the block's
// own codes (one 8-byte store per code) into a buffer allocated once. The floor's output
// is checked against the block's data section before anything is timed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/he3.h"
#include "engine/he3_encoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Two 64 MiB inputs are built once, random bytes and generated text. Prepared pairs each input
// with its encoded block, checked to decode back and to match a plain bit-packing floor; an empty
// block marks a failed check and makes the benchmarks skip. The whole-buffer benchmarks run
// HuffmanEncode and HuffmanDecode on fresh copies. BM_He3Count and BM_He3Pack drive He3Encoder
// through Count, Plan, WriteHead and Packer, in that order. CodesOf reads the code table back out
// of an encoded block so that FloorEncode can reproduce its data section.
constexpr std::size_t kInputSize = std::size_t{64} << 20;

Bytes RandomBytes() {
    Bytes data(kInputSize);
    std::mt19937_64 rng(0x5eed);
    // Each 64-bit output fills eight bytes, low byte first. The loop needs the size to be a
    // multiple of 8, which 64 MiB is.
    for (std::size_t i = 0; i < data.size(); i += 8) {
        const std::uint64_t v = rng();
        for (std::size_t b = 0; b < 8; ++b)
            data[i + b] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    return data;
}

// Sentences of words from a fixed vocabulary, capitalised, with commas and full stops.
Bytes EnglishText() {
    static const char* const kWords[] = {
        "the",   "of",     "and",    "to",      "a",      "in",      "is",      "that",
        "for",   "it",     "as",     "was",     "with",   "be",      "by",      "on",
        "not",   "he",     "this",   "are",     "or",     "his",     "from",    "at",
        "which", "but",    "have",   "an",      "had",    "they",    "you",     "were",
        "their", "one",    "all",    "we",      "can",    "her",     "has",     "there",
        "been",  "if",     "more",   "when",    "will",   "would",   "who",     "so",
        "file",  "folder", "delete", "storage", "remove", "drive",   "name",    "window",
        "quiet", "river",  "stone",  "lantern", "winter", "harbour", "journey", "evening"};
    constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];
    std::mt19937 rng(1851);
    std::string text;
    text.reserve(kInputSize + 64);
    bool sentenceStart = true;
    while (text.size() < kInputSize) {
        std::string word = kWords[rng() % kWordCount];
        // Capitalising by offset needs the word to start with a lower-case ASCII letter, as every
        // vocabulary entry does.
        if (sentenceStart)
            word[0] = static_cast<char>(word[0] - 'a' + 'A');
        text += word;
        // r picks the separator. 0 to 7 (8%) ends the sentence with a full stop and newline and
        // capitalises the next word; 8 to 14 (7%) gives a comma; the rest give a space.
        const unsigned r = rng() % 100;
        sentenceStart = r < 8;
        text += r < 8 ? ".\n" : r < 15 ? ", " : " ";
    }
    // The last word may overrun, so the text is cut to exactly kInputSize bytes.
    return Bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kInputSize));
}

// The codes as the block's table gives them (each at most 56 bits here), and where
// its data section starts.
struct FloorCodes {
    // Both tables are indexed by byte value. A value absent from the block's table keeps code 0
    // and length 0.
    std::array<std::uint64_t, 256> code{};
    std::array<std::uint8_t, 256> length{};
    std::size_t dataOffset = 0;
};

FloorCodes CodesOf(const Bytes& block) {
    FloorCodes codes;
    // The entry count k is a little-endian 16-bit number in bytes 9 and 10. Entry e is a (value,
    // length) byte pair at 11 + 2e, and the codes follow as one bit stream from byte 11 + 2k,
    // least significant bit first. For example, k = 3 puts the codes at byte 17, bit 136.
    const std::size_t k = block[9] | std::size_t{block[10]} << 8;
    std::size_t bit = (11 + 2 * k) * 8;
    for (std::size_t e = 0; e < k; ++e) {
        const std::uint8_t value = block[11 + 2 * e];
        const std::uint8_t length = block[12 + 2 * e];
        std::uint64_t code = 0;
        // Bit j of the stream becomes bit j of the code, so each code keeps the stream's bit
        // order.
        for (unsigned j = 0; j < length; ++j, ++bit)
            code |= std::uint64_t{(block[bit >> 3] >> (bit & 7)) & 1u} << j;
        codes.code[value] = code;
        codes.length[value] = length;
    }
    // The data section starts at the next whole byte after the last code bit; bit 141, for
    // example, gives offset 18.
    codes.dataOffset = (bit + 7) / 8;
    return codes;
}

// The floor's work; returns the end of the packed bits in `out`.
std::uint8_t* FloorEncode(const Bytes& plain, const FloorCodes& codes, std::uint8_t* out) {
    const std::uint8_t* p = plain.data();
    const std::size_t n = plain.size();
    // Four tables let neighbouring bytes raise separate counters, so a run of equal bytes does not
    // serialise on one counter. The tail of fewer than four bytes goes into the first table.
    std::uint32_t tables[4][256] = {};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        ++tables[0][p[i]];
        ++tables[1][p[i + 1]];
        ++tables[2][p[i + 2]];
        ++tables[3][p[i + 3]];
    }
    for (; i < n; ++i)
        ++tables[0][p[i]];
    std::array<std::uint32_t, 256> counts{};
    for (std::size_t v = 0; v < 256; ++v)
        counts[v] = tables[0][v] + tables[1][v] + tables[2][v] + tables[3][v];
    // This keeps the summed histogram from being discarded as unused.
    benchmark::DoNotOptimize(counts.data());

    std::uint64_t acc = 0;
    unsigned bits = 0;
    // acc holds the bits not yet written, fewer than 8 before each code, so a code of at most 56
    // bits still fits in 64. Each step stores all 8 bytes of acc but advances out only by whole
    // bytes. With 5 pending bits and a 13-bit code, bits becomes 18, out moves 2 bytes, acc shifts
    // right by 16 and 2 bits remain. Because of these 8-byte stores, callers allocate 8 bytes
    // beyond the expected output.
    for (i = 0; i < n; ++i) {
        acc |= codes.code[p[i]] << bits;
        bits += codes.length[p[i]];
        std::memcpy(out, &acc, sizeof acc);  // little-endian here
        out += bits >> 3;
        acc >>= bits & ~7u;
        bits &= 7u;
    }
    // A partial last byte is written with its unused high bits zero.
    if (bits > 0)
        *out++ = static_cast<std::uint8_t>(acc);
    return out;
}

struct Input {
    Bytes plain;
    Bytes block;
    FloorCodes codes;
};

// Each input is built and checked on first use only, through function-local statics, before any
// timing loop starts.
const Input& Prepared(bool text) {
    static const auto make = [](Bytes plain) {
        Input input{std::move(plain), {}, {}};
        input.block = input.plain;
        crds::CryptControl control;
        // HuffmanEncode rewrites its buffer in place, so the block starts as a copy of the plain
        // bytes.
        crds::HuffmanEncode(input.block, static_cast<std::int32_t>(input.block.size()), control);
        Bytes back = input.block;
        const crds::CryptStatusCode status =
            crds::HuffmanDecode(back, static_cast<std::int32_t>(back.size()), control);
        // A failed round trip leaves block empty, which every benchmark that checks it reads as a
        // skip.
        if (back != input.plain || status != crds::CryptStatusCode::Success) {
            input.block.clear();
            return input;
        }
        input.codes = CodesOf(input.block);
        // The 8 extra bytes absorb FloorEncode's whole-word stores.
        Bytes floor(input.block.size() + 8);
        const std::uint8_t* end = FloorEncode(input.plain, input.codes, floor.data());
        const auto offset = static_cast<std::ptrdiff_t>(input.codes.dataOffset);
        // The floor must produce exactly the block's bytes after the table, in count and in
        // content; otherwise the block is cleared as well.
        if (end - floor.data() != static_cast<std::ptrdiff_t>(input.block.size()) - offset ||
            !std::equal(input.block.begin() + offset, input.block.end(), floor.begin()))
            input.block.clear();
        return input;
    };
    static const Input random = make(RandomBytes());
    static const Input english = make(EnglishText());
    return text ? english : random;
}

void BM_He3Encode(benchmark::State& state, bool text) {
    const Input& input = Prepared(text);
    if (input.block.empty()) {
        state.SkipWithError("round trip failed");
        return;
    }
    crds::CryptControl engine;
    for (auto _ : state) {
        // Encoding overwrites its input, so the fresh copy is made with the timer paused.
        state.PauseTiming();
        Bytes data = input.plain;
        state.ResumeTiming();
        crds::HuffmanEncode(data, static_cast<std::int32_t>(data.size()), engine);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.plain.size()));
    // ratio is the encoded block size over the plain size.
    state.counters["ratio"] =
        static_cast<double>(input.block.size()) / static_cast<double>(input.plain.size());
}

void BM_He3Decode(benchmark::State& state, bool text) {
    const Input& input = Prepared(text);
    if (input.block.empty()) {
        state.SkipWithError("round trip failed");
        return;
    }
    crds::CryptControl engine;
    for (auto _ : state) {
        state.PauseTiming();
        Bytes data = input.block;
        state.ResumeTiming();
        crds::HuffmanDecode(data, static_cast<std::int32_t>(data.size()), engine);
        benchmark::DoNotOptimize(data.data());
    }
    // Throughput counts plain bytes, the decoded size, so encode and decode rates compare
    // directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.plain.size()));
}

void BM_He3EncodeVsFloor(benchmark::State& state, bool text) {
    using Clock = std::chrono::steady_clock;
    const Input& input = Prepared(text);
    if (input.block.empty()) {
        state.SkipWithError("round trip or floor check failed");
        return;
    }
    crds::CryptControl engine;
    // The floor's output buffer is allocated once and reused across iterations.
    Bytes out(input.block.size() + 8);
    Clock::duration floorTime{};
    Clock::duration encodeTime{};
    for (auto _ : state) {
        // The copy is made before t0, outside both measured spans.
        Bytes data = input.plain;
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(FloorEncode(input.plain, input.codes, out.data()));
        const auto t1 = Clock::now();
        crds::HuffmanEncode(data, static_cast<std::int32_t>(data.size()), engine);
        benchmark::DoNotOptimize(data.data());
        const auto t2 = Clock::now();
        floorTime += t1 - t0;
        encodeTime += t2 - t1;
        // With manual time, only the encoder's span is reported as the iteration time. The floor's
        // time is kept apart, and x_floor divides the summed encoder time by the summed floor
        // time.
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double floorSeconds = std::chrono::duration<double>(floorTime).count();
    const double encodeSeconds = std::chrono::duration<double>(encodeTime).count();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.plain.size()));
    state.counters["floor_ms"] = 1000 * floorSeconds / static_cast<double>(state.iterations());
    state.counters["x_floor"] = encodeSeconds / floorSeconds;
}

constexpr std::size_t kPiece = std::size_t{1} << 20;

// A fresh encoder each iteration keeps counts from carrying over. This benchmark needs only the
// plain bytes, so it runs even when the prepared check failed.
void BM_He3Count(benchmark::State& state, bool text) {
    const Input& input = Prepared(text);
    for (auto _ : state) {
        crds::He3Encoder encoder;
        for (std::size_t i = 0; i < input.plain.size(); i += kPiece)
            encoder.Count(input.plain.data() + i, std::min(kPiece, input.plain.size() - i));
        benchmark::DoNotOptimize(&encoder);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.plain.size()));
}

void BM_He3Pack(benchmark::State& state, bool text) {
    const Input& input = Prepared(text);
    if (input.block.empty()) {
        state.SkipWithError("round trip failed");
        return;
    }
    // Count, Plan and WriteHead run once, untimed. Each iteration only packs the data section
    // again, into the same block through a new Packer. The buffer carries kPackSlack bytes beyond
    // BlockSize.
    crds::He3Encoder encoder;
    encoder.Count(input.plain.data(), input.plain.size());
    encoder.Plan(static_cast<std::int32_t>(input.plain.size()));
    Bytes block(encoder.BlockSize() + crds::He3Encoder::kPackSlack);
    encoder.WriteHead(block.data());
    for (auto _ : state) {
        crds::He3Encoder::Packer packer(encoder, block.data());
        for (std::size_t i = 0; i < input.plain.size(); i += kPiece)
            packer.Pack(input.plain.data() + i, std::min(kPiece, input.plain.size() - i));
        packer.Finish();
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.plain.size()));
    // After timing, the first BlockSize bytes must equal the block from HuffmanEncode. The
    // four-iterator std::equal also fails on a length mismatch.
    if (!std::equal(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(encoder.BlockSize()),
                    input.block.begin(), input.block.end()))
        state.SkipWithError("packed block differs");
}

// Each benchmark is registered twice, with false for random bytes and true for text, and is named
// by the second argument.
BENCHMARK_CAPTURE(BM_He3Count, random, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_He3Count, text, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_He3Pack, random, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_He3Pack, text, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_He3Encode, random, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_He3Encode, text, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_He3EncodeVsFloor, random, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_He3EncodeVsFloor, text, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_He3Decode, random, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_He3Decode, text, true)->Unit(benchmark::kMillisecond);

}  // namespace

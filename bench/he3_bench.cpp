// HE3 encode and decode speed on 64 MiB of random bytes and of generated English-like
// text, per byte of uncompressed data. Each input's round trip is checked once before
// anything is timed.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/he3.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kInputSize = std::size_t{64} << 20;

Bytes RandomBytes() {
    Bytes data(kInputSize);
    std::mt19937_64 rng(0x5eed);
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
        if (sentenceStart)
            word[0] = static_cast<char>(word[0] - 'a' + 'A');
        text += word;
        const unsigned r = rng() % 100;
        sentenceStart = r < 8;
        text += r < 8 ? ".\n" : r < 15 ? ", " : " ";
    }
    return Bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kInputSize));
}

struct Input {
    Bytes plain;
    Bytes block;
};

const Input& Prepared(bool text) {
    static const auto make = [](Bytes plain) {
        Input input{std::move(plain), {}};
        input.block = input.plain;
        crds::CryptControl control;
        crds::HuffmanEncode(input.block, static_cast<std::int32_t>(input.block.size()), control);
        Bytes back = input.block;
        const crds::CryptStatusCode status =
            crds::HuffmanDecode(back, static_cast<std::int32_t>(back.size()), control);
        if (back != input.plain || status != crds::CryptStatusCode::Success)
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
        state.PauseTiming();
        Bytes data = input.plain;
        state.ResumeTiming();
        crds::HuffmanEncode(data, static_cast<std::int32_t>(data.size()), engine);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.plain.size()));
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.plain.size()));
}

BENCHMARK_CAPTURE(BM_He3Encode, random, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_He3Encode, text, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_He3Decode, random, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_He3Decode, text, true)->Unit(benchmark::kMillisecond);

}  // namespace

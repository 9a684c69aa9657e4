// Writes the fuzzers' seed corpora: small valid inputs of every kind each target
// takes, so that fuzzing starts from the deep paths instead of finding them by luck.
//   fuzz_make_corpus <folder>   fills <folder>/<target>/ (existing files are replaced)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cipher.h"
#include "engine/codepage.h"
#include "engine/container_format.h"
#include "engine/engine.h"
#include "engine/he3.h"
#include "engine/keys.h"
#include "engine/name_scrambler.h"
#include "engine/random_source.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes FromText(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

void Write(const fs::path& folder, const std::string& name, const Bytes& bytes) {
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Words with a skewed mix, like the text files users delete.
Bytes Prose(std::size_t size, unsigned seed) {
    static const char* const kWords[] = {"the ",  "report ", "draft\n", "invoice, ",
                                         "2013 ", "Q",       "zebra. ", "tax\t"};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size)
        s += kWords[rng() % 8];
    s.resize(size);
    return FromText(s);
}

Bytes RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(size);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

// Counts like the Fibonacci numbers give the longest codes a content of that size can.
Bytes DeepTreeContent(int values) {
    Bytes out;
    std::size_t a = 1;
    std::size_t b = 1;
    for (int v = 0; v < values; ++v) {
        out.insert(out.end(), a, static_cast<std::uint8_t>(v * 7 + 1));
        const std::size_t next = a + b;
        a = b;
        b = next;
    }
    return out;
}

// The same, as a run-length input of the round-trip target ('R', then value and a
// 16-bit count per run).
Bytes DeepTreeRuns(int values) {
    Bytes out = {'R'};
    std::size_t a = 1;
    std::size_t b = 1;
    for (int v = 0; v < values; ++v) {
        out.push_back(static_cast<std::uint8_t>(v * 7 + 1));
        out.push_back(static_cast<std::uint8_t>(a));
        out.push_back(static_cast<std::uint8_t>(a >> 8));
        const std::size_t next = a + b;
        a = b;
        b = next;
    }
    return out;
}

Bytes He3Block(Bytes content) {
    crds::CryptControl control;
    crds::HuffmanEncode(content, static_cast<std::int32_t>(content.size()), control);
    return content;
}

struct Content {
    std::string name;
    Bytes bytes;
};

std::vector<Content> Contents() {
    return {
        {"two_values", {0x41, 0x42}},
        {"three_values", {0x41, 0x42, 0x43}},
        {"one_byte", {0x7A}},
        {"one_value", Bytes(40, 0x20)},
        {"all_values",
         [] {
             Bytes b(256);
             for (std::size_t i = 0; i < b.size(); ++i)
                 b[i] = static_cast<std::uint8_t>(i);
             return b;
         }()},
        {"prose", Prose(600, 1)},
        {"random", RandomBytes(300, 2)},
        {"deep_tree", DeepTreeContent(17)},
    };
}

void MakeHe3Decode(const fs::path& folder) {
    for (const Content& c : Contents())
        Write(folder, c.name, He3Block(c.bytes));
    // Past the 10000-byte checkpoints of the data walk.
    Write(folder, "prose_long", He3Block(Prose(22000, 3)));
    Write(folder, "empty", He3Block({}));
}

void MakeHe3RoundTrip(const fs::path& folder) {
    for (const Content& c : Contents()) {
        if (c.bytes.empty() || c.bytes[0] != 'R')
            Write(folder, c.name, c.bytes);
    }
    Write(folder, "runs_deep_tree", DeepTreeRuns(24));
    Write(folder, "runs_two", {'R', 0x00, 0x10, 0x00, 0xFF, 0x01, 0x00});
}

void MakeContainerUnscramble(const fs::path& folder) {
    crds::Engine engine;
    engine.SetRandomSource(
        std::make_unique<crds::FixedRandomSource>(std::vector<double>{0.1, 0.7, 0.3, 0.9}));
    for (const Content& c : Contents()) {
        Bytes container = c.bytes;
        if (container.empty() ||
            !engine.ScrambleBytes(container, u"txt", crds::kKeyA, crds::kKeyB).Succeeded()) {
            continue;
        }
        Write(folder, c.name, container);
        // What the container deciphers to: the target enciphers its input behind the
        // banner, so these reach the HE3 stream and the trailer directly.
        Bytes plain(container.begin() + crds::kBannerSize, container.end());
        crds::Cipher cipher;
        cipher.InitKeystream(crds::kKeyA, crds::kKeyB);
        cipher.DecryptBuffer(plain.data(), plain.size());
        Write(folder, c.name + "_deciphered", plain);
    }
    // Past the 5000-byte checkpoints of the cipher pass.
    Bytes longer = Prose(12000, 4);
    if (engine.ScrambleBytes(longer, u"", crds::kKeyA, crds::kKeyB).Succeeded())
        Write(folder, "prose_long", longer);
    Write(folder, "banner_only", FromText(crds::kBannerText));
}

// Layout of the name target: flags (bit 0: UTF-16 pairs), key length, factor (8 bytes),
// key, text.
Bytes CryptTextInput(bool wide, std::u16string_view key, double factor, std::u16string_view text) {
    Bytes out = {static_cast<std::uint8_t>(wide ? 1 : 0), static_cast<std::uint8_t>(key.size())};
    std::uint8_t f[sizeof factor];
    std::memcpy(f, &factor, sizeof factor);
    out.insert(out.end(), f, f + sizeof f);
    for (const std::u16string_view part : {key, text}) {
        for (const char16_t c : part) {
            if (wide) {
                out.push_back(static_cast<std::uint8_t>(c));
                out.push_back(static_cast<std::uint8_t>(c >> 8));
            } else {
                out.push_back(crds::AnsiByte(c));
            }
        }
    }
    return out;
}

void MakeCryptText(const fs::path& folder) {
    Write(folder, "name", CryptTextInput(false, crds::kKeyA, crds::kNameFactor, u"report.txt"));
    Write(folder, "name_accents",
          CryptTextInput(false, crds::kKeyA, crds::kNameFactor, u"r\u00e9sum\u00e9 \u00c4.doc"));
    Write(folder, "name_cjk_emoji",
          CryptTextInput(true, crds::kKeyA, crds::kNameFactor, u"\u6587\u4ef6 \U0001F600.txt"));
    Write(folder, "negative_factor", CryptTextInput(false, u"key12", -0.02, u"a"));
    Write(folder, "empty_key", CryptTextInput(false, u"", 0.5, u""));
    // File names as a disk holds them: UTF-8, and bytes that are no UTF-8.
    Write(folder, "file_name_utf8",
          FromText("r\xC3\xA9sum\xC3\xA9 \xE6\x96\x87\xE4\xBB\xB6 \xF0\x9F\x98\x80.txt"));
    Write(folder, "file_name_latin1", FromText("\xE9t\xE9 \xED\xA0\x80 \xF4\x90\x80\x80.txt"));
    // A scrambled name, read by "D" as the whole input.
    const std::u16string scrambled =
        crds::CryptText(crds::TextMode::Scramble, crds::kKeyA, u"Letter.doc", 0.37);
    Write(folder, "scrambled_name", crds::ToAnsi(scrambled));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    MakeHe3Decode(root / "he3_decode");
    MakeHe3RoundTrip(root / "he3_roundtrip");
    MakeContainerUnscramble(root / "container_unscramble");
    MakeCryptText(root / "crypt_text_decode");
    return 0;
}

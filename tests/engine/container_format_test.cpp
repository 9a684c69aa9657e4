// The container's bytes and the small rules around them: the layout field by field
// for a fixed check block, the check block itself, the key test, the stored
// extension and the status messages.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/codepage.h"
#include "engine/engine.h"
#include "engine/keys.h"
#include "support/container_fixture.h"

namespace crds {
namespace {

using test::Bytes;

// Renders each byte as two lowercase hex digits so a mismatch against a pinned string shows where
// the bytes differ; the four-byte buffer holds the two digits and the terminating null.
std::string Hex(const std::uint8_t* data, std::size_t size) {
    std::string text;
    char buffer[4];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(buffer, sizeof(buffer), "%02x", data[i]);
        text += buffer;
    }
    return text;
}

// Same rendering for a whole byte vector, as the pinned block and pinned container comparisons
// use.
std::string Hex(const Bytes& bytes) {
    return Hex(bytes.data(), bytes.size());
}

// The HE3 block of the two bytes "AB": check byte 03, length 2, two byte values with
// codes 0 and 1, one byte of code bits and one of data.
const Bytes kHe3OfAB = {0x48, 0x45, 0x33, 0x0D, 0x03, 0x02, 0x00, 0x00, 0x00,
                        0x02, 0x00, 0x41, 0x01, 0x42, 0x01, 0x02, 0x02};

// The container of "AB" from "note.TXT" under the built-in keys with the check block
// of test::FixedSource(0.0) (n = 32).
constexpr const char* kPinnedContainer =
    "436f6d706c6574656c792052656d6f766520446f63756d656e74732046726f6d2053746f72616765202d2073"
    "6372616d626c65642066696c652076310d0a1a472b96ad32897c454570aa69b9ac2d38739d4a17e672ef89a1"
    "d100474ae5d5e2a704bc7b0af4285d32815233de061d27425b03736db293";

// Scrambles "AB" in place with a fixed random source, then takes the file apart. The first 63
// bytes are the banner in the clear and the rest is one ciphered run: n + extension + 1 terminator
// + m + 2 trailer bytes. With n = 32, "txt" and the 17-byte HE3 block, the file is 66 + 32 + 3 +
// 17 = 118 bytes.
TEST(ContainerLayout, FixedCheckBlockGivesTheLayoutFieldByField) {
    test::TempFolder folder;
    const auto path = folder / "note.TXT";
    test::WriteBytes(path, test::ToBytes("AB"));
    Engine engine;
    engine.SetRandomSource(test::FixedSource(0.0));
    const CryptResult result = engine.CryptFile(path, path, kKeyA, kKeyB);
    ASSERT_EQ(result.output, path);
    ASSERT_EQ(StatusNumber(result.CryptStatus), 0) << result.CryptMessage;
    const Bytes file = test::ReadBytes(path);

    // A separate engine with the same fixed source yields the check block that the decrypted
    // container is compared with.
    Engine reference;
    reference.SetRandomSource(test::FixedSource(0.0));
    const Bytes block = reference.MakeCheckBlock();
    ASSERT_EQ(block.size(), 32u);

    const std::size_t n = 32, extension = 3, m = kHe3OfAB.size();
    ASSERT_EQ(file.size(), 66 + n + extension + m);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 63), kBannerText);

    // Decryption starts right after the banner with a freshly initialised keystream, so every
    // field from the length byte to the trailer lies under one keystream.
    Bytes plain(file.begin() + 63, file.end());
    Cipher cipher;
    cipher.InitKeystream(kKeyA, kKeyB);
    cipher.DecryptBuffer(plain.data(), plain.size());
    std::size_t at = 0;
    // The check block begins with its own length byte, so plain[0] is both n and block[0].
    EXPECT_EQ(plain[at], n) << "check-block length";
    EXPECT_EQ(Bytes(plain.begin(), plain.begin() + n), block) << "check block";
    at += n;
    EXPECT_EQ(std::string(plain.begin() + at, plain.begin() + at + extension), "txt");
    at += extension;
    EXPECT_EQ(plain[at], 0) << "terminator";
    at += 1;
    EXPECT_EQ(Bytes(plain.begin() + at, plain.begin() + at + m), kHe3OfAB) << "HE3 stream";
    at += m;
    // The two trailer bytes repeat the last two check-block bytes, block[30] and block[31] here.
    EXPECT_EQ(plain[at], block[n - 2]) << "trailer 1";
    EXPECT_EQ(plain[at + 1], block[n - 1]) << "trailer 2";

    // Pins every byte, so any change in banner, keystream or layout fails here as well as in the
    // field checks above.
    EXPECT_EQ(Hex(file), kPinnedContainer);
}

// A name without a dot stores no extension, and the single byte goes into a stored block of four
// header bytes plus the byte itself. So the size is 66 + 144 + 0 + 5 = 215.
TEST(ContainerLayout, OneByteFileHoldsTheStoredFormOfFiveBytes) {
    test::TempFolder folder;
    const auto path = folder / "one";
    test::WriteBytes(path, {0x7f});
    Engine engine;
    engine.SetRandomSource(test::FixedSource(0.5));  // n = 32 + 112
    const CryptResult result = engine.CryptFile(path, path, kKeyA, kKeyB);
    ASSERT_EQ(StatusNumber(result.CryptStatus), 0) << result.CryptMessage;
    const Bytes file = test::ReadBytes(path);
    ASSERT_EQ(file.size(), 66u + 144u + 0u + 5u);
    Bytes plain(file.begin() + 63, file.end());
    Cipher cipher;
    cipher.InitKeystream(kKeyA, kKeyB);
    cipher.DecryptBuffer(plain.data(), plain.size());
    // Offset 0 holds the length 144, the block fills 0 to 143, the terminator is at 144 and the
    // stored form at 145 to 149.
    EXPECT_EQ(plain[0], 144);
    EXPECT_EQ(plain[144], 0) << "no extension: the terminator follows the block";
    EXPECT_EQ(Bytes(plain.begin() + 145, plain.begin() + 150),
              (Bytes{0x48, 0x45, 0x30, 0x0D, 0x7f}));
}

// The first draw picks the block length. The cases show 0.0 and negative draws giving the minimum
// 32, 0.5 giving 144, and draws near or at 1.0 capped at 255. Byte 0 always equals the length.
TEST(CheckBlock, LengthFollowsTheFirstDrawAndTheBlockIsWhitened) {
    struct Case {
        double first;
        std::size_t n;
    };
    for (const Case c :
         {Case{0.0, 32}, Case{0.5, 144}, Case{0.99999, 255}, Case{1.0, 255}, Case{-0.5, 32}}) {
        Engine engine;
        engine.SetRandomSource(test::FixedSource(c.first));
        const Bytes block = engine.MakeCheckBlock();
        ASSERT_EQ(block.size(), c.n) << c.first;
        EXPECT_EQ(block[0], c.n);
        // The body is not the raw draws: sixteen cipher passes went over it.
        Bytes raw;
        for (std::size_t i = 1; i < c.n; ++i)
            raw.push_back(static_cast<std::uint8_t>(((i * 97) % 256)));
        EXPECT_NE(Bytes(block.begin() + 1, block.end()), raw);
        // Reseeded per call: a fixed source gives the same block again.
        EXPECT_EQ(engine.MakeCheckBlock(), block);
    }
}

// Pins the whitened block for draw 0.0; the container test above holds the same 32 bytes.
TEST(CheckBlock, FixedSourceGivesAPinnedBlock) {
    Engine engine;
    engine.SetRandomSource(test::FixedSource(0.0));
    const Bytes block = engine.MakeCheckBlock();
    EXPECT_EQ(Hex(block), "207dff86c5af5755a1c7ba89329225e457e3e345a31befffd2aee01a92105d7f");
}

// Without SetRandomSource the engine draws from the clock, so two calls in a row must differ. Each
// block still keeps the 32 to 255 length and its length byte.
TEST(CheckBlock, ClockSourceDiffersBetweenCalls) {
    Engine engine;
    const Bytes a = engine.MakeCheckBlock();
    const Bytes b = engine.MakeCheckBlock();
    EXPECT_NE(a, b);
    for (const Bytes& block : {a, b}) {
        EXPECT_GE(block.size(), 32u);
        EXPECT_LE(block.size(), 255u);
        EXPECT_EQ(block[0], block.size());
    }
}

// A key is refused when it is shorter than five characters or is a shorter unit repeated whole.
// One leftover character, as in ababa, makes it usable, and characters compare exactly, case and
// accents included.
TEST(KeyUsable, RefusesShortKeysAndWholeRepetitions) {
    struct Case {
        std::u16string_view key;
        bool usable;
    };
    const Case cases[] = {
        {u"", false},
        {u"abcd", false},
        {u"abcde", true},
        {u"aaaaa", false},
        {u"ababab", false},
        {u"ababa", true},  // two copies plus one
        {u"abcabc", false},
        {u"abcabcab", true},
        {u"abcdabcd", false},
        {u"aaaaaaaab", true},
        {u"aAaAa", true},
        {u"AAAAA", false},  // case counts
        {u"\u00e9\u00e9\u00e9\u00e9\u00e9", false},
        {u"\u00e9\u00e8\u00e9\u00e8\u00e9", true},
        {u"Quillmark", true},
        {kKeyB, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::KeyUsable(c.key), c.usable) << Utf16ToUtf8(c.key);
}

// The extension is the text after the last dot of the whole path, lower-cased, even when that dot
// belongs to a folder name; a trailing dot gives an empty extension.
TEST(ExtensionOf, TakesEverythingAfterTheLastDotLowerCased) {
    struct Case {
        const char* path;
        std::u16string_view extension;
    };
    const Case cases[] = {
        {"/tmp/a/b.TXT", u"txt"},
        {"/tmp/a/b.Txt", u"txt"},
        {"/tmp/a/b.", u""},
        {"/tmp/a/b", u""},
        {"/tmp/a.d/b", u"d/b"},  // the dot in a folder name counts, path and all
        {"/tmp/x.tar.gz", u"gz"},
        {"/tmp/.bashrc", u"bashrc"},
        {"/tmp/a/b.c.", u""},
        {"/tmp/B.\xc3\x84\xc3\x96\xc5\xa0", u"\u00e4\u00f6\u0161"},  // ÄÖŠ -> äöš
    };
    for (const auto& c : cases) {
        // From UTF-8 on every platform (a plain char string is the ANSI code page on Windows).
        const std::string_view text = c.path;
        const std::filesystem::path path(std::u8string(text.begin(), text.end()));
        EXPECT_EQ(Engine::ExtensionOf(path), c.extension) << c.path;
    }
}

// Code 0 gives an empty message, codes 11 and 21 carry no "(Error n)" suffix, and 12 and 22 embed
// the detail text passed in.
TEST(StatusMessage, EveryCodeHasItsText) {
    struct Case {
        std::int16_t status;
        const char* message;
    };
    const Case cases[] = {
        {0, ""},
        {1, "Cannot continue without text (Error 1)"},
        {2, "Cannot continue without key (Error 2)"},
        {3, "Key too small/repeating (Error 3)"},
        {4, "Source file not found (Error 4)"},
        {5, "Compression checksum error (Error 5)"},
        {6, "Cannot process empty file (Error 6)"},
        {10, "Crypto version unknown/contains errors (Error 10)"},
        {11, "Encoding has been aborted by user"},
        {12, "File error: Permission denied: /x/y (Error 12)"},
        {20, "Crypto file version unknown/contains errors (Error 20)"},
        {21, "Decoding has been aborted by user"},
        {22, "File error: Permission denied: /x/y (Error 22)"},
        {23, "Failed decoding the file (Error 23)"},
        {30, "Crypto header or footer format incomplete/contains errors (Error 30)"},
        {33, "Failed decoding the text (Error 33)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusMessage(static_cast<CryptStatusCode>(c.status), "Permission denied: /x/y"),
                  c.message)
            << c.status;
    }
    // A number outside the list has no text of its own.
    for (const std::int16_t unknown : {7, 13, 24, -1})
        EXPECT_EQ(StatusMessage(static_cast<CryptStatusCode>(unknown), "x"), "") << unknown;
}

}  // namespace
}  // namespace crds

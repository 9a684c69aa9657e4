#pragma once
// The container's unscrambling path (Engine::UnscrambleBytes) on any bytes, in three
// forms of the same input:
// - as it is: without the banner it is refused with status 20;
// - behind the banner, so that the deciphering path runs on arbitrary ciphertext;
// - behind the banner and enciphered with the built-in keys, so that the input is
//   what the container deciphers to. Here the outcome is known in advance from the
//   validation order (check block fits, extension ends, trailer matches, HE3 stream
//   decodes), and it must be exactly that.
// Every status is one the table allows with its exact message; whatever unscrambles
// scrambles and unscrambles again to the same bytes. The input itself, scrambled and
// unscrambled, also comes back whole in a container of the documented size.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/cipher.h"
#include "engine/container_format.h"
#include "engine/engine.h"
#include "engine/he3.h"
#include "engine/keys.h"
#include "engine/random_source.h"
#include "fuzz/checks/he3_reference_decoder.h"
#include "fuzz/checks/oracle.h"

namespace crds::fuzz {

namespace detail {

// The outcome UnscrambleBytes must give; nullopt where only "22 or 23" is known.
struct ExpectedUnscramble {
    std::optional<std::int16_t> status;
    Bytes plain;  // on status 0
};

CRDS_FUZZ_ORACLE inline std::string ExpectedMessage(std::int16_t status,
                                                    const std::string& errorText) {
    switch (status) {
        case 0:
            return "";
        case 5:
            return "Compression checksum error (Error 5)";
        case 20:
            return "Crypto file version unknown/contains errors (Error 20)";
        case 22:
            return "File error: " + errorText + " (Error 22)";
        case 23:
            return "Failed decoding the file (Error 23)";
        default:
            return "(status " + std::to_string(status) + " cannot come from unscrambling)";
    }
}

CRDS_FUZZ_ORACLE inline std::unique_ptr<Engine> FuzzEngine() {
    auto engine = std::make_unique<Engine>();
    engine->SetRandomSource(std::make_unique<FixedRandomSource>(
        std::vector<double>{0.5, 0.25, 0.125, 0.875, 0.625, 0.375, 0.0625, 0.9375}));
    return engine;
}

// `p` is what the bytes after the banner decipher to (p[i] at file offset 63 + i), as
// long as each is deciphered once. nullopt when nothing can be told in advance.
CRDS_FUZZ_ORACLE inline std::optional<ExpectedUnscramble> PredictUnscramble(const Bytes& p) {
    const std::size_t size = p.size();
    if (size == 0)
        return ExpectedUnscramble{23, {}};
    const std::size_t n = p[0];
    if (n + 1 > size)  // 63 + n > N - 1
        return ExpectedUnscramble{23, {}};
    // A check block of length 0 puts the extension on the length byte itself, which
    // is then deciphered a second time with a later keystream.
    if (n == 0)
        return std::nullopt;
    const std::uint8_t c1 = n >= 3 ? p[n - 2] : 0;
    const std::uint8_t c2 = n >= 2 ? p[n - 1] : 0;
    std::size_t terminator = n;
    while (terminator < size && p[terminator] != 0)
        ++terminator;
    if (terminator == size)
        return ExpectedUnscramble{22, {}};  // the extension runs past the end
    const std::size_t first = terminator + 1;
    // Trailer bytes already deciphered as check block or extension are deciphered
    // again with a later keystream: no telling what they give.
    if (size < 2 || first > size - 2)
        return ExpectedUnscramble{std::nullopt, {}};
    if (p[size - 2] != c1 || p[size - 1] != c2)
        return ExpectedUnscramble{23, {}};
    if (first == size - 2)
        return ExpectedUnscramble{22, {}};  // no data at all
    const He3Outcome he3 = He3ReferenceDecoder().Run(
        std::span<const std::uint8_t>(p.data() + first, size - 2 - first));
    if (he3.error)
        return ExpectedUnscramble{22, {}};
    if (he3.status != 0)
        return ExpectedUnscramble{he3.status, {}};
    return ExpectedUnscramble{0, he3.bytes};
}

CRDS_FUZZ_ORACLE inline std::string CheckOneUnscramble(
    const Bytes& container, const std::optional<ExpectedUnscramble>& expected) {
    auto engine = FuzzEngine();
    Bytes data = container;
    const CryptResult result = engine->UnscrambleBytes(data, kKeyA, kKeyB);
    const std::int16_t status = StatusNumber(result.CryptStatus);
    const std::string message = ExpectedMessage(status, result.CryptErrorText);
    if (result.CryptMessage != message)
        return "status " + std::to_string(status) + " with message \"" + result.CryptMessage + "\"";
    if (status == 22 && (result.CryptErrorText.empty() || result.CryptErrorNumber == ErrorNumber{}))
        return "status 22 without an error text and number";
    if (status != 22 &&
        (!result.CryptErrorText.empty() || result.CryptErrorNumber != ErrorNumber{}))
        return "status " + std::to_string(status) + " with an error text or number";
    if (expected) {
        if (expected->status && *expected->status != status) {
            return "status " + std::to_string(status) + ", the validation order gives " +
                   std::to_string(*expected->status);
        }
        if (!expected->status && status != 22 && status != 23)
            return "status " + std::to_string(status) + " where only 22 or 23 can come";
        if (status == 0 && data != expected->plain)
            return "unscrambled to other bytes than the HE3 stream holds";
    }
    if (status != 0 || data.empty())
        return {};

    // Whatever unscrambles must scramble and unscramble again to itself.
    Bytes again = data;
    if (const std::int16_t s =
            StatusNumber(engine->ScrambleBytes(again, u"", kKeyA, kKeyB).CryptStatus);
        s != 0)
        return "scrambling unscrambled bytes gave status " + std::to_string(s);
    if (const std::int16_t s =
            StatusNumber(engine->UnscrambleBytes(again, kKeyA, kKeyB).CryptStatus);
        s != 0)
        return "unscrambling a fresh container gave status " + std::to_string(s);
    if (again != data)
        return "a fresh container did not give its content back";
    return {};
}

CRDS_FUZZ_ORACLE inline std::string CheckScrambleRoundTrip(const Bytes& content) {
    if (content.empty())
        return {};
    auto engine = FuzzEngine();
    Bytes data = content;
    if (const std::int16_t s =
            StatusNumber(engine->ScrambleBytes(data, u"txt", kKeyA, kKeyB).CryptStatus);
        s != 0)
        return "scrambling gave status " + std::to_string(s);
    // 66 + n + L + M: n from the deciphered first byte, L = 3, M the HE3 stream.
    Cipher cipher;
    cipher.InitKeystream(kKeyA, kKeyB);
    if (data.size() <= kBannerSize)
        return "container shorter than its banner";
    const std::size_t n = cipher.DecryptByte(data[kBannerSize]);
    Bytes he3 = content;
    CryptControl control;
    HuffmanEncode(he3, static_cast<std::int32_t>(he3.size()), control);
    if (n < kCheckBlockMin || data.size() != 66 + n + 3 + he3.size())
        return "container of " + std::to_string(data.size()) + " bytes, the layout gives " +
               std::to_string(66 + n + 3 + he3.size());
    if (const std::int16_t s =
            StatusNumber(engine->UnscrambleBytes(data, kKeyA, kKeyB).CryptStatus);
        s != 0)
        return "unscrambling gave status " + std::to_string(s);
    if (data != content)
        return "scramble then unscramble did not give the content back";
    return {};
}

}  // namespace detail

CRDS_FUZZ_ORACLE inline std::string CheckContainerUnscramble(std::span<const std::uint8_t> input) {
    const Bytes raw(input.begin(), input.end());
    const bool hasBanner =
        raw.size() >= kBannerSize &&
        std::equal(kBannerText.begin(), kBannerText.end(), raw.begin(),
                   [](char c, std::uint8_t b) { return b == static_cast<std::uint8_t>(c); });
    std::optional<detail::ExpectedUnscramble> rawExpected;
    if (!hasBanner)
        rawExpected = detail::ExpectedUnscramble{20, {}};
    if (std::string wrong = detail::CheckOneUnscramble(raw, rawExpected); !wrong.empty())
        return "as given: " + wrong;

    Bytes behindBanner(kBannerText.begin(), kBannerText.end());
    behindBanner.insert(behindBanner.end(), raw.begin(), raw.end());
    if (std::string wrong = detail::CheckOneUnscramble(behindBanner, std::nullopt);
        !wrong.empty()) {
        return "behind the banner: " + wrong;
    }

    Bytes enciphered(kBannerText.begin(), kBannerText.end());
    Cipher cipher;
    cipher.InitKeystream(kKeyA, kKeyB);
    Bytes body = raw;
    cipher.EncryptBuffer(body.data(), body.size());
    enciphered.insert(enciphered.end(), body.begin(), body.end());
    if (std::string wrong = detail::CheckOneUnscramble(enciphered, detail::PredictUnscramble(raw));
        !wrong.empty()) {
        return "enciphered behind the banner: " + wrong;
    }

    // Scrambling costs sixteen key schedules for the check block: one input in 16 is
    // enough to keep the round trip honest without slowing the unscrambling search.
    if (raw.size() % 16 == 0) {
        if (std::string wrong = detail::CheckScrambleRoundTrip(raw); !wrong.empty())
            return "scramble round trip: " + wrong;
    }
    return {};
}

}  // namespace crds::fuzz

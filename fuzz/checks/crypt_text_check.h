#pragma once
// CryptText on any key, text and factor.
// - "D" never fails on any text (only an empty key with a group to read raises the
//   invalid-argument error) and gives one character per group of two after the start.
// - "E" raises only the documented errors: overflow for a factor whose product with
//   10000 is not finite or leaves the 32-bit range, invalid argument for an empty key
//   with text to scramble. With a start value of 1..255 the result is 2n + 2
//   upper-case hexadecimal digits and spaces, a space only at the front of a group,
//   and "D" with the same key gives every code from 1 to 254 back (0 and 255 share a
//   value and come back as one of the two).
//
// The whole input is also taken as a file name's bytes (see CheckNamePath).
//
// Input: byte 0 chooses how text and key are made from bytes (bit 0: pairs of bytes
// as UTF-16 code units, so characters outside the code page occur; else one ANSI
// character per byte), byte 1 the key's length in characters, then 8 bytes of factor,
// the key, and the text.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/codepage.h"
#include "engine/keys.h"
#include "engine/name_scrambler.h"
#include "fuzz/checks/oracle.h"
#include "platform/runtime_error.h"

namespace crds::fuzz {

namespace detail {

struct CryptTextInput {
    std::u16string key;
    std::u16string text;
    double factor = 0.0;
};

CRDS_FUZZ_ORACLE inline std::u16string TakeText(std::span<const std::uint8_t>& in,
                                                std::size_t characters, bool wide) {
    std::u16string out;
    while (out.size() < characters && in.size() >= (wide ? 2u : 1u)) {
        if (wide) {
            out.push_back(static_cast<char16_t>(in[0] | in[1] << 8));
            in = in.subspan(2);
        } else {
            out.push_back(AnsiChar(in[0]));
            in = in.subspan(1);
        }
    }
    return out;
}

CRDS_FUZZ_ORACLE inline CryptTextInput ParseCryptTextInput(std::span<const std::uint8_t> in) {
    CryptTextInput parsed;
    if (in.size() < 10)
        return parsed;
    const bool wide = (in[0] & 1u) != 0;
    const std::size_t keyLength = in[1];
    std::memcpy(&parsed.factor, in.data() + 2, sizeof parsed.factor);
    in = in.subspan(10);
    parsed.key = TakeText(in, keyLength, wide);
    parsed.text = TakeText(in, SIZE_MAX, wide);
    return parsed;
}

CRDS_FUZZ_ORACLE inline std::optional<ErrorNumber> Raised(const auto& action) {
    try {
        action();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return std::nullopt;
}

CRDS_FUZZ_ORACLE inline std::string Name(std::optional<ErrorNumber> e) {
    return e ? "error " + std::to_string(static_cast<std::int32_t>(*e)) : "no error";
}

CRDS_FUZZ_ORACLE inline std::string CheckDecode(const std::u16string& key,
                                                const std::u16string& text) {
    const std::size_t groups = text.empty() ? 0 : (text.size() - 1) / 2;
    std::u16string result;
    const auto error = Raised([&] { result = CryptText(TextMode::Unscramble, key, text, 0.0); });
    const auto expected = key.empty() && groups > 0
                              ? std::optional<ErrorNumber>(ErrorNumber::InvalidArgument)
                              : std::nullopt;
    if (error != expected)
        return "D: " + Name(error) + ", expected " + Name(expected);
    if (!error && result.size() != groups) {
        return "D: " + std::to_string(result.size()) + " characters for " + std::to_string(groups) +
               " groups";
    }
    return {};
}

CRDS_FUZZ_ORACLE inline bool IsHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

CRDS_FUZZ_ORACLE inline std::string CheckScrambledForm(const std::u16string& text,
                                                       const std::u16string& result) {
    if (result.size() != 2 * text.size() + 2)
        return "E: " + std::to_string(result.size()) + " characters for " +
               std::to_string(text.size());
    if (!IsHexDigit(result[0]) || !IsHexDigit(result[1]))
        return "E: the start value is not two digits";
    for (std::size_t i = 2; i < result.size(); i += 2) {
        if (!(IsHexDigit(result[i]) || result[i] == u' ') || !IsHexDigit(result[i + 1]))
            return "E: group at " + std::to_string(i) + " is not a digit or space and a digit";
    }
    return {};
}

CRDS_FUZZ_ORACLE inline std::string CheckEncode(const CryptTextInput& in) {
    std::optional<ErrorNumber> expected;
    const double product = in.factor * 10000.0;
    double rounded = 0.0;
    if (!std::isfinite(product)) {
        expected = ErrorNumber::Overflow;
    } else {
        rounded = std::nearbyint(product);
        if (rounded < -2147483648.0 || rounded > 2147483647.0)
            expected = ErrorNumber::Overflow;
        else if (in.key.empty() && !in.text.empty())
            expected = ErrorNumber::InvalidArgument;
    }
    std::u16string result;
    const auto error =
        Raised([&] { result = CryptText(TextMode::Scramble, in.key, in.text, in.factor); });
    if (error != expected)
        return "E: " + Name(error) + ", expected " + Name(expected);
    if (error || rounded < 0.0)
        return {};  // a start value of 0 or below is written in its own form

    if (std::string wrong = CheckScrambledForm(in.text, result); !wrong.empty())
        return wrong;
    if (in.key.empty())
        return {};
    std::u16string back;
    if (const auto e = Raised([&] { back = CryptText(TextMode::Unscramble, in.key, result, 0.0); }))
        return "D of E: " + Name(e);
    if (back.size() != in.text.size())
        return "D of E: the length changed";
    for (std::size_t i = 0; i < back.size(); ++i) {
        const std::uint8_t was = AnsiByte(in.text[i]);
        const std::uint8_t is = AnsiByte(back[i]);
        const bool ok = (was == 0 || was == 255) ? (is == 0 || is == 255) : is == was;
        if (!ok)
            return "D of E: character " + std::to_string(i) + " changed";
    }
    return {};
}

// Well-formed UTF-8 as the standard defines it: shortest forms, no surrogates, at
// most U+10FFFF.
CRDS_FUZZ_ORACLE inline bool IsUtf8(std::span<const std::uint8_t> s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::uint8_t b = s[i];
        std::size_t len = 0;
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        if (b < 0x80) {
            len = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + len > s.size())
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            const std::uint8_t c = s[i + k];
            if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF))
                return false;
        }
        i += len;
    }
    return true;
}

// A file name on a POSIX disk is bytes: they become the engine's text through UTF-8
// (anything that is no UTF-8 becomes U+FFFD) and the scrambled name comes back the
// same way. Well-formed names convert both ways unchanged; anything else converts to
// well-formed UTF-8 that converts to the same text again; and the name scrambles to
// the documented form.
CRDS_FUZZ_ORACLE inline std::string CheckNamePath(std::span<const std::uint8_t> bytes) {
    const std::string_view name(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::u16string text = Utf8ToUtf16(name);
    const std::string back = Utf16ToUtf8(text);
    if (IsUtf8(bytes) && back != name)
        return "well-formed UTF-8 did not convert back unchanged";
    const std::span<const std::uint8_t> backBytes(
        reinterpret_cast<const std::uint8_t*>(back.data()), back.size());
    if (!IsUtf8(backBytes))
        return "UTF-16 converted to malformed UTF-8";
    if (Utf8ToUtf16(back) != text)
        return "the UTF-8 of a text does not convert to the same text";
    return CheckScrambledForm(text, CryptText(TextMode::Scramble, kKeyA, text, kNameFactor));
}

}  // namespace detail

CRDS_FUZZ_ORACLE inline std::string CheckCryptText(std::span<const std::uint8_t> input) {
    // Arbitrary text, read back with the built-in key and with the input's key.
    std::span<const std::uint8_t> whole = input;
    const std::u16string asText = detail::TakeText(whole, SIZE_MAX, false);
    if (std::string wrong = detail::CheckDecode(kKeyA, asText); !wrong.empty())
        return wrong;
    if (std::string wrong = detail::CheckNamePath(input); !wrong.empty())
        return "name path: " + wrong;
    const detail::CryptTextInput parsed = detail::ParseCryptTextInput(input);
    if (std::string wrong = detail::CheckDecode(parsed.key, parsed.text); !wrong.empty())
        return wrong;
    return detail::CheckEncode(parsed);
}

}  // namespace crds::fuzz

// Name scrambling: a keyed chaining transform of a text into hexadecimal groups.
//
// Scrambling starts from a value derived from the factor (factor * 10000 rounded
// half to even, remainder by 255, plus 1), written as two digits. Each character's
// code is added to the previous output value (remainder by 255), XORed with the next
// key character's code, and written as a group of two places, right-aligned with a
// space. Unscrambling reads the groups back and undoes the chain. The values are
// 16-bit signed integers with truncating remainders and checked overflow, as the
// format was defined on such a runtime; character positions are not limited.

#include "engine/name_scrambler.h"

#include <cmath>
#include <cstdint>

#include "engine/codepage.h"
#include "platform/runtime_error.h"

namespace crds {
namespace {

std::int16_t Checked16(std::int32_t value) {
    if (value < INT16_MIN || value > INT16_MAX)
        RaiseOverflow();
    return static_cast<std::int16_t>(value);
}

// Upper-case hexadecimal without leading zeros; a negative value as the four digits
// of its 16-bit two's complement.
std::u16string Hex(std::int16_t value) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    auto bits = static_cast<std::uint16_t>(value);
    std::u16string out;
    do {
        out.insert(out.begin(), kDigits[bits & 0xF]);
        bits = static_cast<std::uint16_t>(bits >> 4);
    } while (bits != 0);
    return out;
}

// A hexadecimal number as the runtime's value reader takes it: spaces, tabs and line
// feeds are skipped anywhere, digits are read up to the first other character, and
// no digit at all reads as 0. Callers pass at most two characters.
std::int16_t ReadHex(std::u16string_view text) {
    std::int32_t value = 0;
    for (char16_t ch : text) {
        if (ch == u' ' || ch == u'\t' || ch == u'\n')
            continue;
        std::int32_t digit;
        if (ch >= u'0' && ch <= u'9') {
            digit = ch - u'0';
        } else if (ch >= u'A' && ch <= u'F') {
            digit = ch - u'A' + 10;
        } else if (ch >= u'a' && ch <= u'f') {
            digit = ch - u'a' + 10;
        } else {
            break;
        }
        value = value * 16 + digit;
    }
    return Checked16(value);
}

// factor * 10000 rounded to a 32-bit integer, ties to even; out of range or not a
// number is an overflow. Done by hand so that no floating-point mode can change it.
std::int32_t RoundStart(double factor) {
    const double product = factor * 10000.0;
    if (!std::isfinite(product))
        RaiseOverflow();
    double rounded = std::floor(product);
    const double fraction = product - rounded;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0))
        rounded += 1.0;
    if (rounded < static_cast<double>(INT32_MIN) || rounded > static_cast<double>(INT32_MAX)) {
        RaiseOverflow();
    }
    return static_cast<std::int32_t>(rounded);
}

// The key's characters in turn, 1, 2, ..., L, 1, 2, ...: an empty key has no
// character to give. A key longer than a 16-bit length is an overflow.
class KeyCursor {
public:
    explicit KeyCursor(std::u16string_view key) : key_(key) {
        if (key.size() > static_cast<std::size_t>(INT16_MAX))
            RaiseOverflow();
        length_ = static_cast<std::int16_t>(key.size());
    }

    std::int16_t Next() {
        position_ = position_ < length_ ? static_cast<std::int16_t>(position_ + 1) : 1;
        // The runtime's own error and text: the caller's error report shows them.
        if (length_ == 0)
            RaiseInvalidArgument();
        return AnsiByte(key_[static_cast<std::size_t>(position_ - 1)]);
    }

private:
    std::u16string_view key_;
    std::int16_t length_ = 0;
    std::int16_t position_ = 0;
};

std::u16string Scramble(std::u16string_view key, std::u16string_view text, double factor) {
    KeyCursor cursor(key);
    const auto start = Checked16(RoundStart(factor) % 255 + 1);
    std::u16string out = Hex(start);
    if (out.size() == 1)
        out.insert(out.begin(), u'0');
    out.reserve(2 * text.size() + 2);
    std::int16_t prev = start;
    for (char16_t ch : text) {
        const std::int16_t s = Checked16(Checked16(AnsiByte(ch) + prev) % 255);
        const auto v = static_cast<std::int16_t>(s ^ cursor.Next());
        const std::u16string group = Hex(v);
        if (group.size() == 1)
            out.push_back(u' ');
        out += group;
        prev = v;
    }
    return out;
}

std::u16string Unscramble(std::u16string_view key, std::u16string_view text) {
    KeyCursor cursor(key);
    std::u16string out;
    std::int16_t prev = ReadHex(text.substr(0, 2));
    // The groups start at the third character; the last one may be a single character.
    for (std::size_t p = 2; p < text.size(); p += 2) {
        const std::int16_t v = ReadHex(text.substr(p, 2));
        const auto t = static_cast<std::int16_t>(cursor.Next() ^ v);
        const std::int16_t c =
            t <= prev ? Checked16(Checked16(t + 255) - prev) : Checked16(t - prev);
        out.push_back(AnsiChar(static_cast<std::uint8_t>(c)));
        prev = v;
    }
    return out;
}

}  // namespace

std::optional<TextMode> TextModeFromLetter(std::u16string_view letter) {
    if (letter == u"E")
        return TextMode::Scramble;
    if (letter == u"D")
        return TextMode::Unscramble;
    return std::nullopt;
}

std::u16string CryptText(TextMode mode, std::u16string_view key, std::u16string_view text,
                         double factor) {
    switch (mode) {
        case TextMode::Scramble:
            return Scramble(key, text, factor);
        case TextMode::Unscramble:
            return Unscramble(key, text);
    }
    return {};
}

}  // namespace crds

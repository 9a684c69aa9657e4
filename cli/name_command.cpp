// crds-cli name [--decode] [--key K] [--factor F] TEXT...: the name scrambler on each
// text, one result per line. Exit code 1 when the scrambler refuses a text, when the
// factor gives a start the scrambled text cannot hold, and when a text to decode is no
// scrambled text; 2 for errors in the arguments.

#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "engine/codepage.h"
#include "engine/keys.h"
#include "engine/name_scrambler.h"
#include "platform/runtime_error.h"
#include "platform/shown_text.h"

namespace crds::cli {

namespace {

struct NameOptions {
    bool decode = false;
    std::string key = Utf16ToUtf8(kKeyA);
    double factor = kNameFactor;
    std::vector<std::string> texts;
};

// The scrambled text begins with the start value in two hexadecimal digits, so only
// factors whose start is 1..255 give text that decodes: factor x 10000 rounded must be
// 0 or more (and fit 32 bits).
constexpr double kLargestFactor = 214748.3647;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Two hexadecimal digits of start, then groups of two characters: two digits, or a
// space and one digit.
bool IsScrambledText(const std::string& text) {
    if (text.size() < 2 || !IsHexDigit(text[0]) || !IsHexDigit(text[1]))
        return false;
    for (std::size_t at = 2; at < text.size(); at += 2) {
        if (at + 1 >= text.size())
            return IsHexDigit(text[at]);  // a last group of one character
        if (!IsHexDigit(text[at + 1]) || (text[at] != ' ' && !IsHexDigit(text[at])))
            return false;
    }
    return true;
}

int RunName(const NameOptions& options) {
    if (!options.decode && !(options.factor * 10000.0 > -0.5 && options.factor <= kLargestFactor)) {
        std::cerr << "crds-cli: --factor must be a number from 0 to 214748.3647\n";
        return 1;
    }
    const TextMode mode = options.decode ? TextMode::Unscramble : TextMode::Scramble;
    const std::u16string key = Utf8ToUtf16(options.key);
    for (const auto& text : options.texts) {
        if (options.decode && !IsScrambledText(text)) {
            std::cout.flush();
            std::cerr << "crds-cli: not a scrambled text (hexadecimal groups): " << ShownText(text)
                      << '\n';
            return 1;
        }
        try {
            std::cout << Utf16ToUtf8(CryptText(mode, key, Utf8ToUtf16(text), options.factor))
                      << '\n';
        } catch (const std::exception& error) {
            std::cout.flush();
            std::cerr << "crds-cli: " << ShownText(error.what()) << '\n';
            return 1;
        }
    }
    return 0;
}

void SetUpName(CLI::App& app, CommandResult& result) {
    auto* command = app.add_subcommand(
        "name", "Scramble texts as file names are scrambled, one result per line");
    auto options = std::make_shared<NameOptions>();
    command->add_flag("-d,--decode", options->decode, "Unscramble instead of scrambling");
    command->add_option("--key", options->key, "The key (default: the built-in key A)");
    // The parser would read an empty value as 0.
    const CLI::Validator notEmpty(
        [](std::string& value) {
            return value.empty() ? std::string("an empty value is no number") : std::string();
        },
        "", "NOT_EMPTY");
    command->add_option("--factor", options->factor, "The factor (default: 0.37)")->check(notEmpty);
    // Not marked required: a missing text would hide an unknown option's name.
    command->add_option("TEXT", options->texts, "The texts, one result each");
    command->callback([options, &result] {
        if (options->texts.empty())
            throw CLI::RequiredError("TEXT");  // the usual usage message, exit code 2
        result.exitCode = RunName(*options);
    });
}

const CommandRegistration registration(20, SetUpName);

}  // namespace

}  // namespace crds::cli

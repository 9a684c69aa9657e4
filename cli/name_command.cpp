// crds-cli name [--decode] [--key K] [--factor F] TEXT...: the name scrambler on each
// text, one result per line. Exit code 1 when the scrambler refuses a text.

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "engine/codepage.h"
#include "engine/keys.h"
#include "engine/name_scrambler.h"
#include "engine/runtime_error.h"

namespace crds::cli {

namespace {

struct NameOptions {
    bool decode = false;
    std::string key = Utf16ToUtf8(kKeyA);
    double factor = kNameFactor;
    std::vector<std::string> texts;
};

int RunName(const NameOptions& options) {
    const TextMode mode = options.decode ? TextMode::Unscramble : TextMode::Scramble;
    const std::u16string key = Utf8ToUtf16(options.key);
    for (const auto& text : options.texts) {
        try {
            std::cout << Utf16ToUtf8(CryptText(mode, key, Utf8ToUtf16(text), options.factor))
                      << '\n';
        } catch (const std::exception& error) {
            std::cout.flush();
            std::cerr << "crds-cli: " << error.what() << '\n';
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
    command->add_option("TEXT", options->texts, "The texts, one result each")->required();
    command->callback([options, &result] { result.exitCode = RunName(*options); });
}

const CommandRegistration registration(20, SetUpName);

}  // namespace

}  // namespace crds::cli

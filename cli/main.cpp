// crds-cli: a thin command line over the engine, for scripting, testing and
// measurement. The subcommands are in files of their own (see command_registry.h).

#include <algorithm>
#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "cli/empty_option_values.h"
#include "platform/console.h"
#include "platform/shown_text.h"

#ifndef CRDS_VERSION
#define CRDS_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    CLI::App app{"Scramble files and names with the crds engine.", "crds-cli"};
    app.set_version_flag("--version", std::string("crds-cli ") + CRDS_VERSION,
                         "Print the version and exit");
    app.require_subcommand(1);
    app.footer(
        "Exit codes: 0 success, 2 errors in the arguments; crypt: the engine's status "
        "(3..33, its message on stderr); name: 1 when a text cannot be scrambled; delete: 1 "
        "when some file was not destroyed; resume: 1 when something is left to finish; check: 1 "
        "when some file cannot be destroyed in place; wipe-free: 1 when some free space was "
        "left unwiped.");
    // An argument error prints what was wrong, in one line, and the usage of the command
    // at hand, not the help of every command; what was wrong may quote an argument,
    // shown escaped like every name.
    app.failure_message([](const CLI::App* app, const CLI::Error& error) {
        const CLI::App* command = app;
        std::string name = app->get_name();
        while (!command->get_subcommands().empty()) {
            command = command->get_subcommands().front();
            name += " " + command->get_name();
        }
        return "ERROR: " + error.get_name() + ": " + crds::ShownText(error.what()) + "\n" +
               CLI::Formatter().make_usage(command, name) + "Run " + name +
               " --help for more information.\n";
    });

    crds::cli::CommandResult result;
    crds::cli::SetUpCommands(app, result);
    const crds::platform::Utf8Console console;
    // UTF-8 arguments (from the wide command line on Windows), each "--opt=" spelt out
    // as the empty value, in the reversed order CLI11 takes a vector in.
    const std::vector<std::string> utf8 = crds::platform::Utf8Arguments(argc, argv);
    std::vector<const char*> pointers{argc > 0 ? argv[0] : "crds-cli"};
    for (const auto& arg : utf8)
        pointers.push_back(arg.c_str());
    std::vector<std::string> arguments =
        crds::cli::SpellOutEmptyValues(app, static_cast<int>(pointers.size()), pointers.data());
    arguments.erase(arguments.begin());  // the program name
    crds::cli::TakeApartArguments(arguments);
    std::reverse(arguments.begin(), arguments.end());
    try {
        app.parse(arguments);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);  // help and version are successes
        return code == 0 ? 0 : crds::cli::kUsageError;
    }
    return result.exitCode;
}

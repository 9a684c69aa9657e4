// crds-cli: a thin command line over the engine, for scripting, testing and
// measurement. The subcommands are in files of their own (see command_registry.h).

#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "cli/empty_option_values.h"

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
        "(3..33, its message on stderr); name: 1 when a text cannot be scrambled.");
    // An argument error prints what was wrong and the usage of the command at hand.
    app.failure_message(CLI::FailureMessage::help);

    crds::cli::CommandResult result;
    crds::cli::SetUpCommands(app, result);
    const std::vector<std::string> args = crds::cli::SpellOutEmptyValues(app, argc, argv);
    std::vector<const char*> pointers;
    for (const auto& arg : args)
        pointers.push_back(arg.c_str());
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);  // help and version are successes
        return code == 0 ? 0 : crds::cli::kUsageError;
    }
    return result.exitCode;
}

#pragma once
// The subcommands of crds-cli. Each lives in a file of its own and registers itself
// here with a static CommandRegistration, so adding a subcommand touches no other file.

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace crds::cli {

// Exit code for errors in the arguments (a usage message has been printed).
inline constexpr int kUsageError = 2;

struct CommandResult {
    int exitCode = 0;  // set by the subcommand that ran
    // `delete`: the arguments after "--", all of them paths (see main).
    std::vector<std::string> afterDoubleDash;
};

// Adds one subcommand (options, callback) to the application.
using CommandSetup = void (*)(CLI::App& app, CommandResult& result);

class CommandRegistration {
public:
    // `order` places the subcommand in the help text (lower first).
    CommandRegistration(int order, CommandSetup setup);
};

// Adds every registered subcommand, in order.
void SetUpCommands(CLI::App& app, CommandResult& result);

}  // namespace crds::cli

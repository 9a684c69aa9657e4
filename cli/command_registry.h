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
};

// Adds one subcommand (options, callback) to the application.
using CommandSetup = void (*)(CLI::App& app, CommandResult& result);

// For what the parser cannot take as it comes: sees the arguments after the program
// name before the parser does, and may take out of them what its subcommand reads
// itself. Does nothing unless the first argument names its subcommand.
using ArgumentsStep = void (*)(std::vector<std::string>& arguments);

class CommandRegistration {
public:
    // `order` places the subcommand in the help text (lower first).
    CommandRegistration(int order, CommandSetup setup, ArgumentsStep before = nullptr);
};

// Adds every registered subcommand, in order.
void SetUpCommands(CLI::App& app, CommandResult& result);

// Gives the arguments after the program name to every registered ArgumentsStep.
void TakeApartArguments(std::vector<std::string>& arguments);

}  // namespace crds::cli

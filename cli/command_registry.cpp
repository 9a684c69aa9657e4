// Registered subcommands, kept in a function-local table so that registrations made
// during static initialisation of other files find it constructed.

#include "cli/command_registry.h"

#include <algorithm>

namespace crds::cli {

namespace {

struct Registered {
    int order;
    CommandSetup setup;
    ArgumentsStep before;
};

std::vector<Registered>& Registry() {
    static std::vector<Registered> registry;
    return registry;
}

}  // namespace

CommandRegistration::CommandRegistration(int order, CommandSetup setup, ArgumentsStep before) {
    Registry().push_back(Registered{order, setup, before});
}

void SetUpCommands(CLI::App& app, CommandResult& result) {
    auto commands = Registry();
    std::stable_sort(commands.begin(), commands.end(),
                     [](const auto& a, const auto& b) { return a.order < b.order; });
    for (const auto& command : commands)
        command.setup(app, result);
}

void TakeApartArguments(std::vector<std::string>& arguments) {
    for (const auto& command : Registry()) {
        if (command.before != nullptr)
            command.before(arguments);
    }
}

}  // namespace crds::cli

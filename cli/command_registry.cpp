// Registered subcommands, kept in a function-local table so that registrations made
// during static initialisation of other files find it constructed.

#include "cli/command_registry.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace crds::cli {

namespace {

std::vector<std::pair<int, CommandSetup>>& Registry() {
    static std::vector<std::pair<int, CommandSetup>> registry;
    return registry;
}

}  // namespace

CommandRegistration::CommandRegistration(int order, CommandSetup setup) {
    Registry().emplace_back(order, setup);
}

void SetUpCommands(CLI::App& app, CommandResult& result) {
    auto commands = Registry();
    std::stable_sort(commands.begin(), commands.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [order, setup] : commands)
        setup(app, result);
}

}  // namespace crds::cli

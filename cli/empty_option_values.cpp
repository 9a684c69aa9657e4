/*
 * Rewrites the argument list before parsing, so that each "--name=" of an option that takes a
 * value becomes "--name" followed by an empty argument. It walks argv once and keeps a scope: the
 * application until a bare word names one of its subcommands, then that subcommand, whose options
 * decide what takes a value. Everything after "--" is copied unchanged.
 */
#include "cli/empty_option_values.h"

#include <string_view>

namespace crds::cli {

namespace {

// "--name=" with nothing after the '=' (and no other '=' in it).
bool IsEmptyLongValue(std::string_view arg) {
    // "--=" (size 3) is refused, and so is "--a=b=", whose first '=' is not its last; "--key="
    // passes.
    return arg.size() > 3 && arg.starts_with("--") && arg.back() == '=' &&
           arg.find('=') == arg.size() - 1;
}

bool TakesValue(const CLI::App& scope, const std::string& name) {
    const CLI::Option* option = scope.get_option_no_throw(name);
    // A flag expects at most 0 items, so "--flag=" stays as written and the parser judges it.
    return option != nullptr && option->get_items_expected_max() > 0;
}

const CLI::App* SubcommandNamed(const CLI::App& app, const std::string& name) {
    const auto found =
        app.get_subcommands([&name](const CLI::App* sub) { return sub->check_name(name); });
    return found.empty() ? nullptr : found.front();
}

}  // namespace

std::vector<std::string> SpellOutEmptyValues(const CLI::App& app, int argc,
                                             const char* const* argv) {
    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(argc) + 4);
    const CLI::App* scope = &app;
    bool positionalsOnly = false;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        if (i == 0 || positionalsOnly) {
            args.push_back(std::move(arg));
            continue;
        }
        if (arg == "--") {
            positionalsOnly = true;
        } else if (IsEmptyLongValue(arg)) {
            std::string name = arg.substr(0, arg.size() - 1);
            if (TakesValue(*scope, name)) {
                args.push_back(std::move(name));
                args.emplace_back();
                continue;
            }
        } else if (scope == &app && !arg.starts_with('-')) {
            if (const CLI::App* sub = SubcommandNamed(app, arg))
                scope = sub;
        }
        args.push_back(std::move(arg));
    }
    return args;
}

}  // namespace crds::cli

// crds-cli resume [--yes] [-j N]: finds the deletion runs that were cut short (killed, a
// power cut) through the records they keep, names what each left (files not started,
// files gone) and finishes destroying the files they left partly done, after asking, or
// at once with --yes. Exit code 0 when nothing is left to finish, 1 when something is,
// 2 for bad arguments or no terminal to ask on.

#include <memory>

#include "cli/command_registry.h"
#include "cli/left_runs.h"
#include "files/deletion/parallel_run.h"

namespace crds::cli {

namespace {

struct ResumeOptions {
    bool yes = false;
    std::size_t jobs = 0;  // chosen from the files, as delete does
};

void SetUpResume(CLI::App& app, CommandResult& result) {
    auto* command = app.add_subcommand(
        "resume",
        "Finish destroying the files that a delete run cut short (killed, a power cut) left "
        "on the disk under their scrambled names, partly overwritten; files it never reached "
        "are named and left as they are. Exit code 0 when nothing is left to finish, 1 when "
        "something is, 2 for bad arguments.");
    auto options = std::make_shared<ResumeOptions>();
    command->add_flag("-y,--yes", options->yes,
                      "Do not ask before finishing (required when stdin is not a terminal)");
    command
        ->add_option("-j,--jobs", options->jobs,
                     "Destroy up to N files at once, 1 to 1024 (default: chosen from the files, as "
                     "delete chooses)")
        ->type_name("N")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1024}).description(""));
    command->callback([options, &result] {
        result.exitCode =
            TakeLeftRuns(options->yes ? LeftRunsMode::Yes : LeftRunsMode::Ask, options->jobs);
    });
}

const CommandRegistration registration(32, SetUpResume);

}  // namespace

}  // namespace crds::cli

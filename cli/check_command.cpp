// crds-cli check [--recursive] [--ext EXT] PATH...: what `delete` would do to each file,
// found out without touching anything: overwrite it in place, stream random bytes over
// it in place, or why it cannot be destroyed where it lies. Exit code 0 when every file
// can be destroyed in place, 1 when some cannot, 2 for bad arguments.

#include <iostream>
#include <memory>
#include <vector>

#include "cli/command_registry.h"
#include "cli/file_arguments.h"
#include "cli/left_runs.h"
#include "files/deletion/deletion_forecast.h"
#include "files/deletion/parallel_run.h"
#include "files/deletion/run_summary.h"
#include "platform/shown_text.h"

namespace crds::cli {

namespace {

int RunCheck(const FileArguments& arguments) {
    // A run cut short may have left files partly overwritten: they are offered first.
    TakeLeftRuns(LeftRunsMode::Offer, 0);  // jobs chosen from the files
    // The files delete would take, found the same way, each looked at inside the folder
    // delete would rename it in.
    std::vector<FileInFolder> files;
    WalkReport walk;
    if (!CollectFiles(arguments, "check", files, walk))
        return kUsageError;
    if (files.empty()) {
        std::cout << "No files to check.\n";
        PrintOtherFileSystems(walk);
        return walk.failed ? 1 : 0;
    }
    std::size_t destroyable = 0;
    bool onFlash = false;
    for (const auto& file : files) {
        const DeletionForecast forecast = ForecastDeletion(file);
        std::cout << ShownPath(file.path) << ": " << ShownText(forecast.Describe()) << '\n';
        if (forecast.CanDestroy())
            ++destroyable;
        onFlash = onFlash || forecast.onFlash;
    }
    std::cout << destroyable << " of " << files.size() << (files.size() == 1 ? " file" : " files")
              << " can be destroyed in place.\n";
    PrintOtherFileSystems(walk);
    if (onFlash)
        std::cout << kFlashNote << '\n';
    return destroyable == files.size() && !walk.failed ? 0 : 1;
}

void SetUpCheck(CLI::App& app, CommandResult& result) {
    auto* command = app.add_subcommand(
        "check",
        "Tell, for each file, what delete would do, without touching anything: overwrite "
        "in place, stream random bytes in place, or why it cannot be destroyed where it "
        "lies (a copy-on-write file system, a symbolic link, other hard links, no "
        "permission). Exit code 0 when every file can be destroyed in place, 1 when some "
        "cannot, 2 for bad arguments.");
    auto arguments = std::make_shared<FileArguments>();
    auto* recursive = command->add_flag("-r,--recursive", arguments->recursive,
                                        "Check the files in the folders given and in all "
                                        "their subfolders, as delete takes them (a symbolic "
                                        "link to a folder is refused: give the folder itself)");
    command
        ->add_option("--ext", arguments->extension,
                     "With --recursive: only files with this extension, with or without its "
                     "dot, in any case (txt also takes A.TXT, as the window does; a name that is "
                     "only .txt has no extension; default: * for all)")
        ->needs(recursive);
    command
        ->add_flag("--one-file-system", arguments->oneFileSystem,
                   "With --recursive: do not enter folders that hold another file system "
                   "(mount points), as delete --one-file-system")
        ->needs(recursive);
    command->add_option("PATH", arguments->paths, "The files (and with --recursive, folders)")
        ->required();
    command->callback([arguments, &result] { result.exitCode = RunCheck(*arguments); });
}

const CommandRegistration registration(35, SetUpCheck);

}  // namespace

}  // namespace crds::cli

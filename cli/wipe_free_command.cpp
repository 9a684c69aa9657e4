// crds-cli wipe-free [--yes] PATH: overwrites the free space of the file system holding
// the folder PATH with random data, then removes the fill. Exit code 0 when the free
// space was filled to the end and the fill removed, 1 when some was left unwiped, 2 for
// bad arguments, a refused run included. With --report FILE the wipe is also written to
// FILE as JSON (files/wipe/wipe_report.h), a file made anew for it before the fill.
//
// Ctrl-C (and SIGTERM, SIGHUP) stop the fill and remove it: the disk must not stay
// full because the terminal went away. The handlers are this command's own and are
// put back when it ends.

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "cli/command_registry.h"
#include "cli/confirmation.h"
#include "cli/progress_line.h"
#include "files/report/report_file.h"
#include "files/wipe/byte_size_text.h"
#include "files/wipe/free_space_wipe.h"
#include "files/wipe/wipe_report.h"
#include "files/wipe/wipe_summary.h"
#include "platform/file_system_place.h"
#include "platform/fill_target.h"
#include "platform/folder_handle.h"
#include "platform/runtime_error.h"
#include "platform/shown_text.h"
#include "platform/stop_signals.h"

#ifndef CRDS_VERSION
#define CRDS_VERSION "unknown"
#endif

namespace crds::cli {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct WipeFreeOptions {
    bool yes = false;
    std::string path;
    std::optional<std::string> report;  // where to write the wipe's report
};

// "1.2 GiB of 3.4 GiB  312.0 MiB/s  7 s left"
std::string ProgressText(const WipeProgress& progress) {
    std::string text = ByteSizeText(progress.written) + " of about " +
                       ByteSizeText(progress.expected) + "  " +
                       RateText(progress.written, progress.elapsed);
    const double seconds = std::chrono::duration<double>(progress.elapsed).count();
    if (progress.written > 0 && progress.expected > progress.written && seconds > 0.0) {
        const double left = static_cast<double>(progress.expected - progress.written) /
                            (static_cast<double>(progress.written) / seconds);
        text += "  " +
                DurationText(std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(left))) +
                " left";
    }
    return text;
}

// What the run will do to the machine, said before anything is written.
void Announce(const fs::path& folder) {
    std::string where = ShownPath(folder);
    std::string size;
    try {
        const auto held = FolderHandle::Open(folder);
        const platform::FileSystemPlace place = platform::FileSystemOf(*held);
        where = (place.type.empty() ? "" : ShownText(place.type) + " at ") +
                ShownPath(place.mountPoint);
        size = " (about " + ByteSizeText(platform::SystemFillTarget().Space(*held).availableBytes) +
               ")";
    } catch (const RuntimeError&) {
        // The wipe itself will say what is wrong.
    }
    std::cerr << "This fills the free space of " << where << size
              << " with random data and then removes the fill.\n"
              << "Until it ends the disk is full: other programs may fail to write meanwhile.\n";
}

int RunWipeFree(const WipeFreeOptions& options) {
    const auto started = std::chrono::system_clock::now();
    const fs::path folder = ArgumentPath(options.path);
    std::error_code error;
    if (options.path.empty()) {
        std::cerr << "crds-cli: an empty PATH names no folder\n";
        return kUsageError;
    }
    const fs::file_status status = fs::status(folder, error);
    if (!fs::exists(status)) {
        std::cerr << "crds-cli: no such folder: " << ShownText(options.path) << '\n';
        return kUsageError;
    }
    if (!fs::is_directory(status)) {
        std::cerr << "crds-cli: " << ShownText(options.path)
                  << " is not a folder; give a folder on the file system to wipe\n";
        return kUsageError;
    }

    Announce(folder);
    if (!options.yes) {
        const Answer answer = Ask("Wipe the free space now?");
        if (answer == Answer::NoTerminal) {
            std::cerr << "crds-cli: refusing to wipe without --yes: stdin is not a terminal\n";
            return kUsageError;
        }
        if (answer != Answer::Yes) {
            std::cerr << "crds-cli: nothing written\n";
            return 1;
        }
    }
    // Made before the fill: a name that cannot be taken stops the wipe before it starts.
    std::unique_ptr<NewReportFile> report;
    if (options.report) {
        try {
            report = std::make_unique<NewReportFile>(ArgumentPath(*options.report));
        } catch (const std::exception& error) {
            std::cerr << "crds-cli: cannot create the report: " << ShownText(error.what())
                      << "; nothing written\n";
            return kUsageError;
        }
    }

    FreeSpaceWipeResult result;
    {
        const platform::StopSignals signals(platform::StopSignals::Mode::StopFill);
        ProgressLine line("wipe-free", StderrIsTerminal());
        Clock::time_point drawn{};
        bool stopping = false;
        FreeSpaceWipeHooks hooks;
        hooks.leftoverRemoved = [](const fs::path& leftover) {
            std::cout << LeftoverRemovedText(leftover) << std::endl;
        };
        hooks.stopRequested = [&] {
            if (platform::StopSignals::Count() != 0 && !stopping) {
                stopping = true;
                line.UpdateText("stopping: removing the fill...");
            }
            return stopping;
        };
        hooks.progress = [&](const WipeProgress& progress) {
            const auto now = Clock::now();
            if (stopping || now - drawn < std::chrono::milliseconds(200))
                return;
            drawn = now;
            line.UpdateText(ProgressText(progress));
        };
        result = WipeFreeSpace(folder, hooks);
    }
    std::cout << WipeSummaryText(result, LeftoverLines::Omit) << std::endl;
    const int exitCode = result.Complete() ? 0 : 1;
    if (report) {
        try {
            report->Write(
                WipeReportJson(ThisRun("crds-cli", CRDS_VERSION, started, exitCode), result));
        } catch (const std::exception& error) {
            std::cerr << "crds-cli: cannot write the report: " << ShownText(error.what()) << '\n';
            return 1;
        }
    }
    return exitCode;
}

void SetUpWipeFree(CLI::App& app, CommandResult& result) {
    auto* command = app.add_subcommand(
        "wipe-free",
        "Overwrite the free space of the file system holding the folder PATH with random "
        "data, then remove the fill: destroys what deleted files left there. Exit code 0 "
        "when the free space was filled to the end, 1 when some was left unwiped, 2 for "
        "bad arguments.");
    auto options = std::make_shared<WipeFreeOptions>();
    command->add_flag("-y,--yes", options->yes,
                      "Do not ask for confirmation (required when stdin is not a terminal)");
    command
        ->add_option("--report", options->report,
                     "Also write what the wipe did to FILE, as JSON: a new file, never one "
                     "that is there; made before the fill, written at its end, a stopped "
                     "wipe included")
        ->type_name("FILE")
        ->check([](const std::string& value) {
            return value.empty() ? std::string("the report needs a file name") : std::string();
        });
    command->add_option("PATH", options->path, "A folder on the file system to wipe")->required();
    command->callback([options, &result] { result.exitCode = RunWipeFree(*options); });
}

const CommandRegistration registration(40, SetUpWipeFree);

}  // namespace

}  // namespace crds::cli

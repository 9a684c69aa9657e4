// crds-cli delete [--yes] [--recursive] [--ext EXT] [-j N] PATH...: the window's deletion
// run on the command line, through the same per-file sequence, with up to N files under
// way at once (parallel_run.h). Exit code 0 only when every file was overwritten and
// deleted, 1 when some were not (each named on stderr in list order, a file whose old
// content its file system kept elsewhere included), 2 for bad arguments, a refused run
// included. With --recursive every file under a folder is taken, as `rm -r`
// takes them, inside folders opened one inside the other from the walk to the delete
// (walked_folder.h). With --report FILE the run is also written to FILE as JSON
// (files/deletion/delete_report.h), a file made anew for it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/command_registry.h"
#include "cli/confirmation.h"
#include "cli/file_arguments.h"
#include "cli/files_at_hand.h"
#include "cli/left_runs.h"
#include "cli/progress_line.h"
#include "engine/engine.h"
#include "files/deletion/container_memory.h"
#include "files/deletion/delete_report.h"
#include "files/deletion/file_deletion.h"
#include "files/deletion/folder_flushes.h"
#include "files/deletion/link_groups.h"
#include "files/deletion/parallel_run.h"
#include "files/deletion/path_identity.h"
#include "files/deletion/run_record.h"
#include "files/deletion/run_summary.h"
#include "files/report/report_file.h"
#include "files/wipe/wipe_free_offer.h"
#include "platform/file_io.h"
#include "platform/file_services.h"
#include "platform/folder_entries.h"
#include "platform/shown_text.h"
#include "platform/stop_signals.h"

#ifndef CRDS_VERSION
#define CRDS_VERSION "unknown"
#endif

namespace crds::cli {

namespace {

namespace fs = std::filesystem;
using platform::StopSignals;

struct DeleteOptions {
    bool yes = false;
    FileArguments files;
    std::size_t jobs = 0;               // none given: chosen from the files (JobsForRun)
    std::optional<std::string> report;  // where to write the run's report
};

// The run's report: a file made anew before anything is deleted (never one that was
// there, never through a link at its name), written and flushed, with its folder, once
// the run is over (report_file.h).
class ReportFile {
public:
    explicit ReportFile(const std::optional<std::string>& path) : path_(path) {}

    // False, having said why, when the report was asked for and cannot be made.
    bool Create() {
        if (!path_)
            return true;
        try {
            file_ = std::make_unique<NewReportFile>(ArgumentPath(*path_));
            return true;
        } catch (const std::exception& error) {
            std::cerr << "crds-cli: cannot create the report: " << ShownText(error.what())
                      << "; nothing deleted\n";
            return false;
        }
    }

    // False, having said why, when the report could not be written whole.
    bool Write(const std::string& text) {
        if (!file_)
            return true;
        try {
            file_->Write(text);
            file_.reset();
            return true;
        } catch (const std::exception& error) {
            std::cerr << "crds-cli: cannot write the report: " << ShownText(error.what()) << '\n';
            file_.reset();
            return false;
        }
    }

    // Whether the report would be among the files the run deletes.
    bool AmongFiles(const std::vector<FileInFolder>& files) const {
        if (!path_)
            return false;
        const fs::path identity = PathIdentity(ArgumentPath(*path_));
        return std::any_of(files.begin(), files.end(), [&](const FileInFolder& file) {
            return PathIdentity(file.path) == identity;
        });
    }

private:
    std::optional<std::string> path_;
    std::unique_ptr<NewReportFile> file_;
};

DeleteReportRun ThisDeleteRun(std::chrono::system_clock::time_point started, bool stopped,
                              int exitCode) {
    return {ThisRun("crds-cli", CRDS_VERSION, started, exitCode), stopped};
}

// The parser ends a list of values at "--" and hands what follows to the top level,
// which refuses it: "delete --yes a -- b" would refuse b. Here "--" may stand anywhere
// before the paths it protects: what follows it is taken out before the parser reads
// the rest, every argument a path.
std::vector<std::string>& AfterDoubleDash() {
    static std::vector<std::string> paths;
    return paths;
}

void TakeApartDoubleDash(std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.front() != "delete")
        return;
    const auto mark = std::find(arguments.begin(), arguments.end(), "--");
    if (mark != arguments.end()) {
        AfterDoubleDash().assign(mark + 1, arguments.end());
        arguments.erase(mark, arguments.end());
    }
}

// Why a file was not destroyed, in a line of its own.
std::string Shortfall(const FileOutcome& outcome) {
    std::string line = ShownPath(outcome.listed) + ": ";
    if (!outcome.deleted) {
        line += "not deleted";
        if (outcome.renamed)
            line += "; it is left under the name " + ShownPath(outcome.scrambled);
        // The first failure says why; what followed from it adds nothing.
        if (!outcome.errors.empty())
            line += " (" + ShownText(outcome.errors.front().description) + ")";
        if (outcome.renamed && outcome.rewrite == RewriteResult::Overwritten)
            line += "; its content was overwritten";
        return line;
    }
    if (outcome.OldContentKept()) {
        return line + "overwritten, but the file system kept its old content elsewhere (" +
               ShownText(outcome.placement.Describe()) + ")";
    }
    line += "deleted without being overwritten";
    switch (outcome.rewrite) {
        case RewriteResult::SymbolicLink:
            line += " (a symbolic link: the link was removed, its target was left as it was)";
            break;
        case RewriteResult::OtherLinks:
            line += " (other hard links still show its content, which was left as it was)";
            break;
        default:
            line += " (" + ShownText(outcome.message) + ")";
            break;
    }
    return line;
}

// One file's whole sequence, step by step, so that what a third signal would leave
// behind is known at every moment.
FileOutcome DeleteOne(Engine& engine, const FileInFolder& item, FilesAtHand& atHand,
                      std::size_t job, std::size_t index, const RewriteOptions& options,
                      FolderFlushes& flushes,
                      const std::optional<platform::FileIdentity>& expected) {
    const std::string name = ShownPath(item.path);
    atHand.Set(job, index, name, "was not changed");
    std::optional<FileDeletion> file;
    if (item.folder)
        file.emplace(engine, item, options);
    else
        file.emplace(engine, item.path, options);
    if (expected)
        file->ExpectIdentity(*expected);
    file->ShareFolderFlushes(flushes);
    std::string leftAs;
    // From its first write on, the file holds the new bytes in part and the old ones in
    // the rest (a big file's container is written while the cipher runs).
    bool changed = false;
    file->OnFirstChange([&] {
        changed = true;
        atHand.Set(job, index, name, leftAs + ", partly overwritten");
    });
    RunDeletionSteps(*file, [&](Step step, const StepTake& take) {
        take();
        if (!file->outcome().renamed)
            return;
        if (step == Step::Rename) {
            leftAs = "is left under the name " + ShownPath(file->outcome().scrambled);
            atHand.Set(job, index, name, leftAs + ", not yet overwritten");
        } else if (step == Step::Rewrite) {
            atHand.Set(job, index, name,
                       leftAs + (file->outcome().Overwritten() ? ", overwritten"
                                 : changed                     ? ", not wholly overwritten"
                                                               : ", not overwritten"));
        }
    });
    atHand.Set(job, index, {}, {});
    return file->TakeOutcome();
}

int RunFiles(const std::vector<FileInFolder>& files, std::vector<std::size_t> groups,
             const std::vector<platform::FileIdentity>& expected, std::size_t jobs,
             const WalkReport& walk, ReportFile& report,
             std::chrono::system_clock::time_point started, const std::function<void()>& recorded);

int RunListed(const DeleteOptions& options, const std::vector<std::string>& trailing) {
    const auto started = std::chrono::system_clock::now();
    FileArguments given = options.files;
    given.paths.insert(given.paths.end(), trailing.begin(), trailing.end());
    std::vector<FileInFolder> files;
    WalkReport walk;
    if (!CollectFiles(given, "delete", files, walk))
        return kUsageError;
    ReportFile report(options.report);
    if (report.AmongFiles(files)) {
        std::cerr << "crds-cli: the report " << ShownPath(ArgumentPath(*options.report))
                  << " is among the files to delete; nothing deleted\n";
        return kUsageError;
    }
    RunSummary summary;
    if (files.empty()) {
        if (!report.Create())
            return kUsageError;
        std::cout << "No files to delete.\n";
        PrintOtherFileSystems(walk);
        const int exitCode = walk.failed ? 1 : 0;
        const bool written = report.Write(
            DeleteReportJson(ThisDeleteRun(started, false, exitCode), {}, {}, summary));
        return written ? exitCode : 1;
    }
    // All the names of one file, listed together, are one file to the user; they go
    // one after the other, whatever the number of jobs.
    std::vector<std::size_t> groups = WholeLinkGroups(files);
    const std::size_t fileCount = GroupedOutcomes(groups, nullptr).Files();
    if (!options.yes) {
        const Answer answer = Ask("Delete " + std::to_string(fileCount) +
                                  (fileCount == 1 ? " file" : " files") + " PERMANENTLY?");
        if (answer == Answer::NoTerminal) {
            std::cerr << "crds-cli: refusing to delete without --yes: stdin is not a terminal\n";
            return kUsageError;
        }
        if (answer != Answer::Yes) {
            std::cerr << "crds-cli: nothing deleted\n";
            return 1;
        }
    }
    if (!report.Create())
        return kUsageError;
    return RunFiles(files, std::move(groups), {}, options.jobs, walk, report, started, {});
}

int RunDelete(const DeleteOptions& options, const std::vector<std::string>& trailing) {
    // What a run cut short left behind is finished (or named) before anything else: it
    // may lie among the files given.
    const int leftOver = TakeLeftRuns(LeftRunsMode::Offer, options.jobs);
    const int exitCode = RunListed(options, trailing);
    return exitCode == 0 ? leftOver : exitCode;
}

// The run over files collected and agreed to: deleted, summed up, reported. With
// `expected`, each file is taken only while it is the file with that identity.
// The files under way at once when none was asked for: many for small files, whose
// time goes on flushes that files under way together share; the cores for larger ones,
// whose cipher keeps a core busy. The sizes of up to kSampled files, spread over the
// list, stand for all of them.
std::size_t JobsForRun(const std::vector<FileInFolder>& files) {
    constexpr std::size_t kSampled = 1000;
    const std::size_t step = std::max<std::size_t>(files.size() / kSampled, 1);
    std::vector<std::uint64_t> sizes;
    for (std::size_t i = 0; i < files.size(); i += step) {
        const std::optional<platform::EntryState> state = platform::LookAtPath(files[i].path);
        if (state && state->kind == EntryKind::Regular)
            sizes.push_back(state->size);
    }
    return JobsForSizes(sizes);
}

int RunFiles(const std::vector<FileInFolder>& files, std::vector<std::size_t> groups,
             const std::vector<platform::FileIdentity>& expected, std::size_t jobs,
             const WalkReport& walk, ReportFile& report,
             std::chrono::system_clock::time_point started, const std::function<void()>& recorded) {
    if (jobs == 0)
        jobs = JobsForRun(files);
    RunSummary summary;
    std::vector<FileOutcome> reported;
    std::vector<std::string> shortfalls;
    GroupedOutcomes outcomes(groups, [&](const FileOutcome& outcome) {
        summary.Add(outcome);
        reported.push_back(outcome);
        if (!outcome.Destroyed())
            shortfalls.push_back(Shortfall(outcome));
    });
    // Before anything is touched, what a kill or a power cut would leave is on the disk.
    KeptRunRecord record(files, started);
    if (!record.failure().empty()) {
        std::cerr << "crds-cli: no record of the run can be kept (" << ShownText(record.failure())
                  << "): if it is cut short, the next run cannot find what it leaves\n";
    } else if (recorded) {
        recorded();
    }

    std::size_t startedFiles = 0;
    {
        ProgressLine progress("crds-cli delete", StderrIsTerminal());
        // A signal ends the run after the files at hand: a file is never left half done.
        StopSignals signals(StopSignals::Mode::FinishFile);
        ParallelRun run;
        run.jobs = jobs;
        run.turns = std::move(groups);
        run.stopRequested = [] { return StopSignals::Count() != 0; };
        run.progress = [&progress](double share) {
            progress.Update(static_cast<int>(share * 100.0));
        };
        FilesAtHand atHand(signals, std::max<std::size_t>(jobs, 1));
        // The files under way share the memory one file alone may hold.
        ContainerMemory memory;
        RewriteOptions rewrite;
        rewrite.sharedMemory = &memory;
        // Files under way in one folder share its flushes.
        FolderFlushes flushes;
        const std::vector<FileOutcome> done = DeleteEach(
            files.size(),
            [&](Engine& engine, std::size_t index, std::size_t job) {
                return DeleteOne(engine, files[index], atHand, job, index, rewrite, flushes,
                                 index < expected.size()
                                     ? std::optional<platform::FileIdentity>(expected[index])
                                     : std::nullopt);
            },
            run);
        // In list order, however many files were under way at once.
        for (std::size_t i = 0; i < done.size(); ++i) {
            record.Add(i, done[i]);
            outcomes.Add(i, done[i]);
        }
        startedFiles = done.size();
    }
    if (const std::string failure = record.End(); !failure.empty()) {
        std::cerr << "crds-cli: the run's record " << ShownPath(record.Path())
                  << " could not be brought up to date (" << ShownText(failure) << ")\n";
    }
    outcomes.Finish();

    for (const auto& line : shortfalls)
        std::cerr << "crds-cli: " << line << '\n';
    // A file stopped among its names counts them one by one now.
    const std::size_t listedFiles = outcomes.Files();
    const std::size_t skipped = listedFiles - summary.files;
    std::cout << summary.destroyed << " of " << listedFiles
              << (listedFiles == 1 ? " file" : " files") << " overwritten and deleted";
    if (!summary.unwritten.empty())
        std::cout << ", " << summary.unwritten.size() << " deleted without being overwritten";
    if (!summary.keptElsewhere.empty())
        std::cout << ", " << summary.keptElsewhere.size()
                  << " overwritten while the file system kept the old content elsewhere";
    if (!summary.notDeleted.empty())
        std::cout << ", " << summary.notDeleted.size() << " not deleted";
    if (skipped != 0)
        std::cout << ", " << skipped << " not started (interrupted)";
    std::cout << ".\n";
    PrintOtherFileSystems(walk);
    if (summary.notVerified != 0)
        std::cout << NotVerifiedNote(summary.notVerified, summary.unverifiedFileSystems) << '\n';
    if (summary.onFlash)
        std::cout << kFlashNote << '\n';
    if (const std::string offer = WipeFreeOfferText(KeptContentPlaces(summary)); !offer.empty())
        std::cout << offer << '\n';
    if (const std::string beyond = OutOfWipeReachText(summary); !beyond.empty())
        std::cout << beyond << '\n';
    const int exitCode = summary.AllDestroyed() && skipped == 0 && !walk.failed ? 0 : 1;
    std::vector<fs::path> notStarted;
    for (std::size_t i = startedFiles; i < files.size(); ++i)
        notStarted.push_back(files[i].path);
    const bool stopped = startedFiles < files.size();
    const bool written = report.Write(
        DeleteReportJson(ThisDeleteRun(started, stopped, exitCode), reported, notStarted, summary));
    return written ? exitCode : 1;
}

void SetUpDelete(CLI::App& app, CommandResult& result) {
    auto* command = app.add_subcommand(
        "delete",
        "Destroy files: each is renamed to a scrambled name, rewritten in place as a "
        "scrambled container (or with random bytes where that cannot serve: a full disk, a "
        "large file) and deleted. Exit code 0 when every file was overwritten and deleted, "
        "1 when some were not or their file system kept the old content elsewhere, 2 for "
        "bad arguments.");
    auto options = std::make_shared<DeleteOptions>();
    command->add_flag("-y,--yes", options->yes,
                      "Do not ask for confirmation (required when stdin is not a terminal)");
    auto* recursive = command->add_flag("-r,--recursive", options->files.recursive,
                                        "Delete every file in the folders given and in "
                                        "all their subfolders, hidden ones included (the "
                                        "folders themselves stay; a symbolic link to a "
                                        "folder is refused: give the folder itself)");
    command
        ->add_option("--ext", options->files.extension,
                     "With --recursive: only files with this extension, with or without "
                     "its dot, in any case (txt also takes A.TXT, as the window does; a name "
                     "that is only .txt has no extension; default: * for all)")
        ->needs(recursive);
    command
        ->add_flag("--one-file-system", options->files.oneFileSystem,
                   "With --recursive: do not enter folders that hold another file system "
                   "(mount points), as rm --one-file-system; by default they are entered "
                   "and the summary names them")
        ->needs(recursive);
    command
        ->add_option("-j,--jobs", options->jobs,
                     "Destroy up to N files at once, 1 to 1024 (default: chosen from the files: "
                     "32 when most are small, of up to 1 MiB, else the number of cores); the "
                     "messages, the summary and the exit code do not depend on it")
        ->type_name("N")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1024}).description(""));
    command
        ->add_option("--report", options->report,
                     "Also write what became of each file to FILE, as JSON: a new file, "
                     "never one that is there; written at the end of the run, a stopped one "
                     "included")
        ->type_name("FILE")
        ->check([](const std::string& value) {
            return value.empty() ? std::string("the report needs a file name") : std::string();
        });
    command->add_option("PATH", options->files.paths,
                        "The files (and with --recursive, folders); after --, every "
                        "argument is a path");
    command->callback([options, &result] {
        if (options->files.paths.empty() && AfterDoubleDash().empty())
            throw CLI::RequiredError("PATH");  // the usual usage message, exit code 2
        result.exitCode = RunDelete(*options, AfterDoubleDash());
    });
}

const CommandRegistration registration(30, SetUpDelete, TakeApartDoubleDash);

}  // namespace

int FinishFiles(const std::vector<FileInFolder>& files,
                const std::vector<platform::FileIdentity>& identities, std::size_t jobs,
                const std::function<void()>& recorded) {
    ReportFile none(std::nullopt);
    return RunFiles(files, WholeLinkGroups(files), identities, jobs, WalkReport{}, none,
                    std::chrono::system_clock::now(), recorded);
}

}  // namespace crds::cli

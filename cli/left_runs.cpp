/*
 * Finds the records of runs that did not end and, as the mode says, reports their files that were
 * not started or are gone, asks whether to finish the interrupted ones, and finishes them through
 * FinishFiles. The small helpers build the sentences; Finish gathers the interrupted files with
 * their recorded identities and decides when the old record may go. TakeLeftRuns joins the
 * outcomes of every run into one result.
 */
#include "cli/left_runs.h"

#include <iostream>
#include <string>

#include "cli/command_registry.h"
#include "cli/confirmation.h"
#include "files/deletion/run_record.h"
#include "platform/shown_text.h"

namespace crds::cli {

namespace {

// How many names a line lists before it says how many more there are.
constexpr std::size_t kNamesShown = 3;

std::string Files(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

std::string Names(const LeftRun& run, LeftState state) {
    std::string text;
    std::size_t shown = 0;
    const std::size_t count = run.Count(state);
    for (const auto& file : run.files) {
        if (file.state != state)
            continue;
        // With 5 files in the state, three names are listed, then " and 2 more".
        if (shown == kNamesShown) {
            text += " and " + std::to_string(count - shown) + " more";
            break;
        }
        text += (shown == 0 ? "" : ", ") + ShownPath(file.now);
        ++shown;
    }
    return text;
}

std::string From(const LeftRun& run) {
    return " from a run that was interrupted on " + LocalMinute(run.started);
}

// "1 file from a run that was interrupted on 2026-12-13 14:02 is still on the disk,
// partly overwritten, as /x/5F3A…"
std::string StillThere(const LeftRun& run) {
    const std::size_t count = run.Count(LeftState::Interrupted);
    return Files(count) + From(run) + (count == 1 ? " is" : " are") +
           " still on the disk, partly overwritten, as " + Names(run, LeftState::Interrupted);
}

std::string NotStarted(const LeftRun& run) {
    const std::size_t count = run.Count(LeftState::NotStarted);
    return Files(count) + From(run) + (count == 1 ? " was" : " were") + " not started and " +
           (count == 1 ? "is" : "are") + " left as " + (count == 1 ? "it was: " : "they were: ") +
           Names(run, LeftState::NotStarted);
}

// Finishes the run's interrupted files; its record goes once the new run's own is on
// the disk, or, where none could be made, once every file is gone.
int Finish(LeftRun& run, std::size_t jobs) {
    std::vector<FileInFolder> files;
    std::vector<platform::FileIdentity> identities;
    for (const auto& file : run.files) {
        if (file.state != LeftState::Interrupted)
            continue;
        // A null folder, as for a path given on the command line; identities[i] belongs to
        // files[i].
        files.push_back(FileInFolder{nullptr, file.now.filename(), file.now});
        identities.push_back(file.recorded.identity);
    }
    bool handedOver = false;
    // The old record goes only after the new run's own record exists, so a record covering the
    // files stays on the disk throughout.
    const int exitCode = FinishFiles(files, identities, jobs, [&] {
        handedOver = true;
        if (const std::string failure = run.Remove(); !failure.empty())
            std::cerr << "crds-cli: cannot remove the record of the earlier run ("
                      << ShownText(failure) << ")\n";
    });
    // When the callback never ran, the old record is removed only after a clean finish; otherwise
    // it stays for a later resume.
    if (!handedOver && exitCode == 0)
        run.Remove();
    // Any failing code becomes 1.
    return exitCode == 0 ? 0 : 1;
}

}  // namespace

int TakeLeftRuns(LeftRunsMode mode, std::size_t jobs) {
    std::vector<LeftRun> runs;
    try {
        runs = FindLeftRuns();
    } catch (const std::exception& error) {
        // Offer returns 0 so that the command still does its own work.
        if (mode == LeftRunsMode::Offer)
            return 0;  // the command's own run says so, when it comes to its record
        std::cerr << "crds-cli: " << ShownText(error.what()) << '\n';
        return 1;
    }
    // Offers go to stderr beside the command's own work; resume's work is this.
    std::ostream& out = mode == LeftRunsMode::Offer ? std::cerr : std::cout;
    const char* prefix = mode == LeftRunsMode::Offer ? "crds-cli: " : "";
    int result = 0;
    std::size_t found = 0;
    for (auto& run : runs) {
        const std::size_t interrupted = run.Count(LeftState::Interrupted);
        const std::size_t gone = run.Count(LeftState::Gone);
        // In Offer, a run whose files are all gone is removed silently; resume still counts and
        // reports it.
        if (interrupted == 0 && run.Count(LeftState::NotStarted) == 0 &&
            mode == LeftRunsMode::Offer) {
            run.Remove();  // the run had done its work: nothing to say
            continue;
        }
        ++found;
        if (run.Count(LeftState::NotStarted) != 0)
            out << prefix << NotStarted(run) << '\n';
        if (gone != 0 && mode != LeftRunsMode::Offer)
            out << Files(gone) << From(run) << (gone == 1 ? " is" : " are") << " gone.\n";
        // Nothing to finish: the record is removed after the report, in any mode.
        if (interrupted == 0) {
            run.Remove();
            continue;
        }
        Answer answer = Answer::Yes;
        if (mode != LeftRunsMode::Yes) {
            answer = Ask(StillThere(run) + ": finish destroying " +
                         (interrupted == 1 ? "it?" : "them?"));
        }
        // Without a terminal, resume stops at once with kUsageError and leaves the later runs
        // unvisited; Offer only says so and keeps the record.
        if (answer == Answer::NoTerminal) {
            if (mode == LeftRunsMode::Ask) {
                std::cerr << "crds-cli: " << StillThere(run)
                          << "; refusing to finish without --yes: stdin is not a terminal\n";
                return kUsageError;
            }
            std::cerr << "crds-cli: " << StillThere(run) << "; crds-cli resume finishes "
                      << (interrupted == 1 ? "it" : "them") << '\n';
            continue;
        }
        // A refusal leaves Offer's result at 0 but makes resume's 1, since something is still left
        // to finish.
        if (answer == Answer::No) {
            out << prefix << "Left as " << (interrupted == 1 ? "it is" : "they are");
            if (mode == LeftRunsMode::Offer)
                out << "; crds-cli resume finishes " << (interrupted == 1 ? "it" : "them");
            else
                result = 1;
            out << ".\n";
            continue;
        }
        if (Finish(run, jobs) != 0)
            result = 1;
    }
    // found skips the runs Offer removed silently.
    if (found == 0 && mode != LeftRunsMode::Offer)
        std::cout << "No run was left unfinished.\n";
    return result;
}

}  // namespace crds::cli

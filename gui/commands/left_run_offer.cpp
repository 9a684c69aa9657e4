/*
 * At start-up, finds the records of earlier runs that were cut short. A record whose files were
 * all settled is simply removed. For the others, the user is asked per run whether to finish the
 * interrupted files. Yes sends each of those files through the whole deletion sequence under a new
 * record, then reports the outcome with the usual closing message.
 */
#include "gui/commands/left_run_offer.h"

#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <exception>
#include <vector>

#include "files/deletion/file_deletion.h"
#include "files/deletion/run_record.h"
#include "files/deletion/run_summary.h"
#include "gui/commands/run_texts.h"
#include "gui/common/app_texts.h"
#include "gui/common/path_qstring.h"
#include "gui/report/ui_services.h"

namespace crds {

namespace {

QString Question(const LeftRun& run) {
    const std::size_t count = run.Count(LeftState::Interrupted);
    QString names;
    for (const auto& file : run.files) {
        if (file.state == LeftState::Interrupted)
            names += QStringLiteral("\n") + PathToQString(file.now);
    }
    // The run's start time is shown to the minute.
    const QString when = QString::fromStdString(LocalMinute(run.started));
    const QString text =
        count == 1 ? QCoreApplication::translate(
                         "crds::LeftRunOffer",
                         "1 file from a run that was interrupted on %1 is still on the disk, "
                         "partly overwritten, as:%2\n\nFinish destroying it?")
                   : QCoreApplication::translate(
                         "crds::LeftRunOffer",
                         "%3 files from a run that was interrupted on %1 are still on the disk, "
                         "partly overwritten, as:%2\n\nFinish destroying them?");
    // The arguments fill %1, %2 and %3 in that order. The singular text has no %3, so the count
    // goes unused there. Each name starts with a newline, so the names follow "as:" one per line.
    return text.arg(when, names, QString::number(count));
}

// The run's interrupted files, each through the whole sequence, under a record of this
// run's own; the old record goes once the new one is on the disk.
RunSummary Finish(LeftRun& run, Engine& engine) {
    std::vector<FileInFolder> files;
    std::vector<platform::FileIdentity> identities;
    for (const auto& file : run.files) {
        if (file.state != LeftState::Interrupted)
            continue;
        // Each file is addressed by its current scrambled path, and its file name is taken from
        // that path.
        files.push_back(FileInFolder{nullptr, file.now.filename(), file.now});
        identities.push_back(file.recorded.identity);
    }
    // The new record is written before any file is touched.
    KeptRunRecord record(files, std::chrono::system_clock::now());
    // The old record is dropped only once the new one was written without failure. Otherwise it
    // stays until the end, in case the new record is of no use.
    if (record.failure().empty())
        run.Remove();
    RunSummary summary;
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileDeletion file(engine, files[i].path);
        // The file is handled only if it still has the identity the run recorded for it.
        file.ExpectIdentity(identities[i]);
        // Every step is taken at once, with no event pumping and no stop check between steps.
        RunDeletionSteps(file, [](Step, const StepTake& take) { take(); });
        const FileOutcome outcome = file.TakeOutcome();
        record.Add(i, outcome);
        summary.Add(outcome);
    }
    record.End();
    // Even when the new record failed, the old one goes once every file is destroyed, because
    // nothing is left for it to describe.
    if (!record.failure().empty() && summary.AllDestroyed())
        run.Remove();
    return summary;
}

}  // namespace

void OfferLeftRuns(UiServices& ui, QWidget* owner, Engine& engine) {
    std::vector<LeftRun> runs;
    try {
        runs = FindLeftRuns();
    } catch (const std::exception&) {
        return;  // no state folder of the user's own: nothing was recorded there either
    }
    const QString title = ApplicationTitle();
    for (auto& run : runs) {
        // A run with no interrupted files only needs its record removed, and no question is asked.
        if (run.Count(LeftState::Interrupted) == 0) {
            run.Remove();  // nothing the run began is left half done
            continue;
        }
        // Anything but Yes skips this run and leaves its record in place.
        if (ui.messageBox(owner, Question(run), title, UiServices::Icon::Question,
                          UiServices::Buttons::YesNo,
                          UiServices::Answer::No) != UiServices::Answer::Yes)
            continue;
        const RunSummary summary = Finish(run, engine);
        ui.messageBox(owner, QString::fromStdString(DoneMessage(summary, TranslatedClosingTexts())),
                      title, UiServices::Icon::None, UiServices::Buttons::Ok,
                      UiServices::Answer::Ok);
    }
}

}  // namespace crds

// PushButton2_Click, "Start Deleting File(s)": asks once, then for every listed file
// runs the shared per-file deletion sequence (files/deletion/file_deletion.h) statement by
// statement under the handler's error trap, so that a failure is reported with its
// statement number and the run goes on with the next statement.
//
// The window is held busy from the first file to the end of the run: its events run
// between two files and, within a file's content, in the engine, and a second run,
// "Clear List", a drop or the Delete key would otherwise work on the list under the
// loop. "Done." names the files that were deleted without being overwritten or could
// not be deleted.
//
// Meanwhile the button reads "Stop" (Esc does the same). A stop is taken between two
// files, so the file at hand finishes its whole sequence and none is left renamed and
// half done; the processed items leave the list (136), the others stay for a later
// run, and the closing message (142) says how many files were deleted.
//
// When a file system kept the old content of some file elsewhere, the closing message
// also offers to wipe that file system's free space (free_space_wipe_run.h). It offers
// "Save Report…" too: the run's report as `crds-cli delete --report` writes it
// (files/deletion/delete_report.h), a stopped run's included, saved only when asked.
//
// The question adds one line when some listed files lie where their file system would
// keep the old content elsewhere (a copy-on-write file system, shared blocks); the look
// at the files before it holds the window as a run does (kept_content_check.h).

#include "gui/commands/deletion_run.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "files/deletion/delete_report.h"
#include "files/deletion/file_deletion.h"
#include "files/deletion/link_groups.h"
#include "files/deletion/listed_path.h"
#include "files/deletion/run_record.h"
#include "files/deletion/run_summary.h"
#include "files/wipe/wipe_free_offer.h"
#include "gui/commands/free_space_wipe_run.h"
#include "gui/commands/kept_content_check.h"
#include "gui/commands/run_texts.h"
#include "gui/common/app_texts.h"
#include "gui/common/busy_scope.h"
#include "gui/common/path_qstring.h"
#include "gui/common/run_scope.h"
#include "platform/runtime_error.h"

#ifndef CRDS_VERSION
#define CRDS_VERSION "unknown"
#endif

namespace crds {

namespace {

constexpr auto kDivisionByZero = static_cast<ErrorNumber>(11);

// i / count x 100 in double precision, as the bar shows it: a whole percentage,
// rounded half to even (1 of 3 gives 33, 2 of 3 gives 67).
int ProgressValue(int i, int count) {
    if (count == 0)
        throw RuntimeError(kDivisionByZero, "Division by zero");
    return static_cast<int>(std::nearbyint(static_cast<double>(i) / count * 100.0));
}

// The engine's own pointer is the application-wide one.
void SetApplicationBusy(bool busy) {
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

void Message(const CommandContext& context, const QString& text) {
    context.ui.messageBox(context.window.owner(), text, ApplicationTitle(), UiServices::Icon::None,
                          UiServices::Buttons::Ok, UiServices::Answer::Ok);
}

// The statements that take a file's steps: 124 the new name, 126 the rename, 128 the
// rewrite, 130 the attributes, 132 the delete.
int StatementOf(Step step) {
    switch (step) {
        case Step::Name:
            return 124;
        case Step::Rename:
            return 126;
        case Step::Rewrite:
            return 128;
        case Step::Archive:
            return 130;
        case Step::Delete:
            return 132;
    }
    return 132;
}

// The run's report, as crds-cli delete --report writes it, with the exit code crds-cli
// would have given.
std::string ReportText(std::chrono::system_clock::time_point started, bool stopped,
                       const std::vector<FileOutcome>& outcomes,
                       const std::vector<std::filesystem::path>& notStarted,
                       const RunSummary& summary) {
    const int exitCode = summary.AllDestroyed() && notStarted.empty() ? 0 : 1;
    const DeleteReportRun run{ThisRun("crds", CRDS_VERSION, started, exitCode), stopped};
    return DeleteReportJson(run, outcomes, notStarted, summary);
}

const PathString& PartAt(const std::vector<PathString>& parts, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= parts.size())
        RaiseSubscriptOutOfRange();
    return parts[static_cast<std::size_t>(index)];
}

}  // namespace

void RunDeletion(const CommandContext& context) {
    CryptControl control{context.pump, SetApplicationBusy};
    Engine engine(control);
    RunDeletion(context, engine);
}

void RunDeletion(const CommandContext& context, Engine& engine) {
    NumberedHandler h = context.handler(QStringLiteral("PushButton2_Click"));
    FileListModel& list = context.list;
    CommandWindow& window = context.window;

    if (h.leaveIf(100, [&] { return list.count() == 0; })) {
        h.line(144, [&] {
            Message(context, QCoreApplication::translate("crds::DeletionRun", "No files added."));
        });
        return;
    }
    if (h.leaveIf(102, [&] {
            // Files whose file system would keep their old content elsewhere are named in
            // the question, so that nobody confirms in the belief that they go.
            const std::optional<std::string> warning = CheckListedFilesForKeptContent(context);
            if (!warning)
                return true;  // stopped, or the window closed, while the files were looked at
            QString question = QCoreApplication::translate(
                "crds::DeletionRun", "Are you sure you wish to delete these files PERMANENTLY?");
            if (!warning->empty())
                question += QStringLiteral("\n\n") + QString::fromStdString(*warning);
            return context.ui.messageBox(
                       window.owner(), question,
                       QCoreApplication::translate("crds::DeletionRun", "Delete File"),
                       UiServices::Icon::Question, UiServices::Buttons::YesNo,
                       UiServices::Answer::No) != UiServices::Answer::Yes;
        })) {
        return;
    }

    const auto started = std::chrono::system_clock::now();
    RunSummary summary;
    std::vector<FileOutcome> reported;
    // All the names of one file, listed together, are one file to the user.
    std::vector<FileInFolder> listed;
    for (const QString& item : list.items())
        listed.push_back(FileInFolder{nullptr, {}, QStringToPath(item)});
    GroupedOutcomes outcomes(WholeLinkGroups(listed), [&](const FileOutcome& outcome) {
        summary.Add(outcome);
        reported.push_back(outcome);
    });
    // What a kill or a power cut would leave is on the disk before the first file is
    // touched; the next start offers to finish it.
    KeptRunRecord record(listed, std::chrono::system_clock::now());
    QString path;
    std::vector<PathString> parts;
    PathString folder;
    PathString name;
    bool quitting = false;
    bool stopped = false;
    int processed = 0;
    std::vector<std::filesystem::path> notStarted;
    {
        const BusyScope busy(window);
        const RunScope run(window);
        h.loop(
            104,
            [&] {
                return LoopRange{1, list.count()};
            },
            134,
            [&](int i) {
                // The window's events (Stop, Esc, a repaint, closing) run between two
                // files, whatever their size: the engine lets them through only while it
                // works on a file's content, which an empty file never has.
                if (context.pump)
                    context.pump();
                // Closing the window ends the program: stop between two files.
                if (window.quitRequested()) {
                    quitting = true;
                    return false;
                }
                if (window.stopRequested()) {
                    stopped = true;
                    return false;
                }
                h.line(106, [&] { window.setMousePointer(MousePointer::Hourglass); });
                h.line(108, [&] { window.setProgress(ProgressValue(i, list.count())); });
                h.line(110, [&] { path = list.itemAt(i - 1); });
                h.line(112, [&] { parts = SplitAtSeparator(QStringToPath(path).native()); });
                h.line(114, [&] { folder.clear(); });
                h.line(116, [&] { name = PartAt(parts, static_cast<int>(parts.size()) - 1); });
                h.loop(
                    118,
                    [&] {
                        return LoopRange{0, static_cast<int>(parts.size()) - 2};
                    },
                    122,
                    [&](int j) {
                        h.line(120, [&] {
                            folder += PartAt(parts, j);
                            folder += std::filesystem::path::preferred_separator;
                        });
                    });
                FileDeletion file(engine, ListedPath{folder, name});
                RunDeletionSteps(file, [&](Step step, const StepTake& take) {
                    h.line(StatementOf(step), [&] {
                        if (const std::optional<StepError> failure = take())
                            throw RuntimeError(failure->number, failure->description);
                    });
                });
                record.Add(static_cast<std::size_t>(i - 1), file.outcome());
                outcomes.Add(static_cast<std::size_t>(i - 1), file.TakeOutcome());
                processed = i;
                return true;
            });
        outcomes.Finish();
        record.End();
        if (quitting)
            return;
        // What a stop left listed, as the report names it.
        for (std::size_t i = static_cast<std::size_t>(processed); i < listed.size(); ++i)
            notStarted.push_back(listed[i].path);
        if (stopped)
            h.line(136, [&] { list.removeFirst(processed); });
        else
            h.line(136, [&] { list.clear(); });
    }  // commands are accepted again
    h.line(138, [&] { window.setMousePointer(MousePointer::Default); });
    h.line(140, [&] { window.setProgress(0); });
    h.line(142, [&] {
        const ClosingTexts texts = TranslatedClosingTexts();
        std::string text = stopped ? StoppedMessage(summary, texts) : DoneMessage(summary, texts);
        if (const std::string beyond = OutOfWipeReachText(summary); !beyond.empty())
            text += "\n\n" + beyond;
        // Where file systems kept old content, the message offers to wipe their free space.
        const std::string report = ReportText(started, stopped, reported, notStarted, summary);
        CloseRunWithWipeOffer(context, QString::fromStdString(text), KeptContentPlaces(summary), {},
                              &report);
    });
}

}  // namespace crds

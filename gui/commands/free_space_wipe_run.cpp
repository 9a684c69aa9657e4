/*
 * Ends a deletion run by showing its closing message. When file systems kept old content, the
 * message offers to wipe their free space. On Yes, each file system is wiped in turn under a busy
 * window, and the progress bar is shared evenly across them. A stop ends the loop. The summaries
 * gathered so far are then shown in one message, unless the window was closed.
 */
#include "gui/commands/free_space_wipe_run.h"

#include <QCoreApplication>
#include <algorithm>
#include <string>

#include "files/wipe/wipe_summary.h"
#include "gui/common/app_texts.h"
#include "gui/common/busy_scope.h"
#include "gui/common/run_scope.h"
#include "gui/report/save_report.h"

namespace crds {

namespace {

// The run's own text comes first, then the offer, then a question in the singular or plural, then
// the warning about the full disk.
QString Question(const QString& doneText, const std::vector<WipeFreePlace>& places) {
    const bool one = places.size() == 1;
    return doneText + QStringLiteral("\n\n") + QString::fromStdString(WipeFreeOfferText(places)) +
           QStringLiteral("\n\n") +
           (one ? QCoreApplication::translate("crds::FreeSpaceWipe",
                                              "Wipe the free space of this file system now?")
                : QCoreApplication::translate("crds::FreeSpaceWipe",
                                              "Wipe the free space of these file systems now?")) +
           QLatin1Char(' ') +
           QCoreApplication::translate(
               "crds::FreeSpaceWipe",
               "Until it ends the disk is full: other programs may fail to write meanwhile.");
}

// The bar over all the file systems, each taking an equal share.
int Percent(std::size_t index, std::size_t count, const WipeProgress& progress) {
    // Without an expected size the place counts as complete. A written count above the expected
    // one is clamped to the whole share.
    const double share = progress.expected == 0
                             ? 1.0
                             : std::min(1.0, static_cast<double>(progress.written) /
                                                 static_cast<double>(progress.expected));
    // For example, the second of two places (index 1) that is half written gives (1 + 0.5) / 2 *
    // 100 = 75.
    return static_cast<int>((static_cast<double>(index) + share) / static_cast<double>(count) *
                            100.0);
}

}  // namespace

void CloseRunWithWipeOffer(const CommandContext& context, const QString& doneText,
                           const std::vector<WipeFreePlace>& places,
                           const FreeSpaceWipeOptions& options, const std::string* report) {
    CommandWindow& window = context.window;
    const QString title = ApplicationTitle();
    // With no places there is nothing to offer, so a plain message with only OK is shown. Its Ok
    // answer then ends the function at the Yes test below.
    const ClosingMessage message =
        places.empty()
            ? ClosingMessage{doneText, title, UiServices::Icon::None, UiServices::Buttons::Ok,
                             UiServices::Answer::Ok}
            : ClosingMessage{Question(doneText, places), title, UiServices::Icon::Question,
                             UiServices::Buttons::YesNo, UiServices::Answer::No};
    // With a report, the same message is shown with the choice to save that report.
    const UiServices::Answer answer =
        report != nullptr
            ? ShowWithSaveReport(context.ui, window.owner(), message, *report)
            : context.ui.messageBox(window.owner(), message.text, message.title, message.icon,
                                    message.buttons, message.defaultAnswer);
    // No, or the Ok of the plain message, leaves everything untouched.
    if (answer != UiServices::Answer::Yes)
        return;

    std::string summaries;
    {
        // The inner braces end the busy and run scopes before the progress bar is reset and the
        // summary is shown.
        const BusyScope busy(window);
        const RunScope run(window);
        window.setProgress(0);
        for (std::size_t i = 0; i < places.size(); ++i) {
            // Hooks are made afresh for each place. They capture `i` by reference, so the progress
            // always refers to the place being wiped.
            FreeSpaceWipeHooks hooks;
            hooks.progress = [&](const WipeProgress& progress) {
                window.setProgress(Percent(i, places.size(), progress));
                if (context.pump)
                    context.pump();
            };
            // Stop (or Esc) ends the wipe; so does closing the window, which ends the
            // program: the fill is removed first either way.
            hooks.stopRequested = [&] { return window.stopRequested() || window.quitRequested(); };
            const FreeSpaceWipeResult result = WipeFreeSpace(places[i].folder, hooks, options);
            // Summaries are joined by a blank line, and the first one has no separator in front of
            // it.
            summaries += (summaries.empty() ? "" : "\n\n") + WipeSummaryText(result);
            // A stopped wipe leaves the remaining places unwiped, but its summary and the earlier
            // ones are still shown.
            if (result.status == WipeStatus::Stopped)
                break;
        }
    }
    window.setProgress(0);
    // A closed window gets no summary message.
    if (window.quitRequested())
        return;
    context.ui.messageBox(window.owner(), QString::fromStdString(summaries), title,
                          UiServices::Icon::None, UiServices::Buttons::Ok, UiServices::Answer::Ok);
}

}  // namespace crds

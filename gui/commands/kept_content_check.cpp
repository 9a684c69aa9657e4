/*
 * Asks for a forecast for every listed file and collects the ones whose old content would stay
 * elsewhere. It then turns them into the question's warning text. The window runs events between
 * batches of files, and a stop or close request seen there cancels the whole check.
 */
#include "gui/commands/kept_content_check.h"

#include <QElapsedTimer>
#include <QStringList>
#include <vector>

#include "files/deletion/deletion_forecast.h"
#include "files/deletion/kept_content_warning.h"
#include "gui/commands/run_texts.h"
#include "gui/common/busy_scope.h"
#include "gui/common/path_qstring.h"
#include "gui/common/run_scope.h"

namespace crds {

std::optional<std::string> CheckListedFilesForKeptContent(const CommandContext& context) {
    CommandWindow& window = context.window;
    const BusyScope busy(window);
    const RunScope run(window);
    const auto stopped = [&] { return window.stopRequested() || window.quitRequested(); };

    // The busy window refuses every change to the list; a copy (shared, not copied)
    // keeps the loop sound whatever happens meanwhile.
    const QStringList items = context.list.items();
    std::vector<PlacementVerdict> kept;
    QElapsedTimer sincePump;
    sincePump.start();
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Events run after every 100th file or once 10 ms have passed since the last run,
        // whichever comes first. The first file never waits for them.
        if (i > 0 &&
            (i % kFilesBetweenPumps == 0 || sincePump.elapsed() >= kCheckPumpInterval.count())) {
            if (context.pump)
                context.pump();
            if (stopped())
                return std::nullopt;
            sincePump.start();
        }
        DeletionForecast forecast = ForecastDeletion(QStringToPath(items[i]));
        if (forecast.kind == ForecastKind::NotInPlace)
            kept.push_back(std::move(forecast.placement));
    }
    // A stop that arrives after the last pump, while the final files are checked, still cancels
    // the check.
    if (stopped())
        return std::nullopt;
    // The full list size supplies the total in texts such as "%1 of the %2 files".
    return KeptContentWarning(kept, static_cast<std::size_t>(items.size()),
                              TranslatedKeptContentTexts());
}

}  // namespace crds

#pragma once
// The end of a deletion run whose files' old content stayed on their file systems: the
// closing message names those file systems and asks whether to wipe their free space
// now. Yes wipes them one after the other with the window's progress bar, the window
// held busy as during a run, its Stop button (and Esc) included: a stop, or closing the
// window, ends the wipe, which removes its fill first. The wipes' summaries close it.

#include <QString>
#include <string>
#include <vector>

#include "files/wipe/free_space_wipe.h"
#include "files/wipe/wipe_free_offer.h"
#include "gui/commands/command_context.h"

namespace crds {

// Shows `doneText` (the run's closing message) with the offer and the question; on Yes
// runs the wipes. `options` choose the disk (tests pass a small simulated one). With
// `report` (the run's report, JSON), the message offers "Save Report…" (save_report.h).
void CloseRunWithWipeOffer(const CommandContext& context, const QString& doneText,
                           const std::vector<WipeFreePlace>& places,
                           const FreeSpaceWipeOptions& options = {},
                           const std::string* report = nullptr);

}  // namespace crds

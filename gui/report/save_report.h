#pragma once
// "Save Report…" beside the buttons of a run's closing message. Pressing it asks for a
// file through the save-file dialog and writes the run's report there, as a file made
// anew (never one that is there, never through a link at its name; report_file.h); a
// report that cannot be written is said plainly. Then the closing message is shown
// again (naming the report once one was saved) until one of its own buttons answers it.
// Nothing is written unless asked.

#include <QString>
#include <string>

#include "gui/report/ui_services.h"

namespace crds {

struct ClosingMessage {
    QString text;
    QString title;
    UiServices::Icon icon = UiServices::Icon::None;
    UiServices::Buttons buttons = UiServices::Buttons::Ok;  // Ok or YesNo
    UiServices::Answer defaultAnswer = UiServices::Answer::Ok;
};

// Shows `message` with "Save Report…" beside its buttons; `report` is the report's text
// (JSON), made when the run ended. Gives the answer of the message's own buttons.
UiServices::Answer ShowWithSaveReport(UiServices& ui, QWidget* owner, const ClosingMessage& message,
                                      const std::string& report);

}  // namespace crds

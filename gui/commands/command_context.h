#pragma once
// What every command of the main window works with: the dialogs and shell launches, the
// file list, the window (pointer, progress, busy state), the program folder for side
// files, and the event pump for long walks. Form1 builds one per command.

#include <QString>
#include <filesystem>

#include "files/walk/walk_callbacks.h"
#include "gui/common/command_window.h"
#include "gui/common/file_list_model.h"
#include "gui/report/numbered_handler.h"
#include "gui/report/ui_services.h"

namespace crds {

struct CommandContext {
    UiServices& ui;
    FileListModel& list;
    CommandWindow& window;
    std::filesystem::path programFolder;  // without a trailing separator
    EventPump pump;                       // lets window events run (repaint, pointer, clicks)

    // The error trap of a button handler, e.g. handler("PushButton3_Click").
    NumberedHandler handler(const QString& name) const {
        return NumberedHandler(ui, window.owner(), name);
    }
};

// Lets pending window events run once; what a long walk or run yields to.
void PumpWindowEvents();

}  // namespace crds

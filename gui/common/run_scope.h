#pragma once
// Holds the main window in a deletion run for as long as it lives: the run's button reads
// "Stop" and Esc stops too (see CommandWindow::beginRun). Lives inside a BusyScope, which
// keeps every other command refused meanwhile.

#include "gui/common/command_window.h"

namespace crds {

class RunScope {
public:
    explicit RunScope(CommandWindow& window) : window_(window) { window_.beginRun(); }
    ~RunScope() { window_.endRun(); }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    CommandWindow& window_;
};

}  // namespace crds

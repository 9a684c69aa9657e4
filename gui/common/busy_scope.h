#pragma once
// Holds the main window busy for as long as it lives: on entry the pointer becomes the
// hourglass (11) and commands are refused; when the outermost scope ends, commands are
// accepted again and the pointer goes back to the default (0), as every busy command
// ends by doing.

#include "gui/common/command_window.h"

namespace crds {

class BusyScope {
public:
    explicit BusyScope(CommandWindow& window) : window_(window) { window_.beginBusy(); }
    ~BusyScope() { window_.endBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    CommandWindow& window_;
};

}  // namespace crds

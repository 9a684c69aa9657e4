#pragma once
// The look at every listed file before "Start Deleting File(s)" asks: which of them lie
// where their file system would keep the old content elsewhere. It touches nothing, but
// it opens every file's folder, which for a long list takes a while (about a second for
// five thousand files). Meanwhile the window is held as in a run: busy with the
// hourglass, painting (its events run every so many files or milliseconds), its button
// reading "Stop". Stop, Esc or closing the window end the check and with it the command:
// no question is asked and nothing is deleted.

#include <chrono>
#include <optional>
#include <string>

#include "gui/commands/command_context.h"

namespace crds {

// The window's events run at least this often during the check.
inline constexpr int kFilesBetweenPumps = 100;
inline constexpr std::chrono::milliseconds kCheckPumpInterval{10};

// The warning the question adds (empty when every file can be overwritten in place), or
// nothing when the check was stopped or the window closed.
std::optional<std::string> CheckListedFilesForKeptContent(const CommandContext& context);

}  // namespace crds

#pragma once
// "Add File(s)" (PushButton1_Click): files chosen in the open-file dialog reach the list.

#include "gui/commands/command_context.h"

namespace crds {

void AddFiles(const CommandContext& context);

}  // namespace crds

#pragma once
// "Load Sample/Example Files" (PushButton9_Click): the files in Samples/ beside the program
// reach the list, and the folder can be opened in the file manager.

#include "gui/commands/command_context.h"

namespace crds {

void LoadSampleFiles(const CommandContext& context);

}  // namespace crds

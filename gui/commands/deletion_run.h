#pragma once
// "Start Deleting File(s)" (PushButton2_Click): every listed file is renamed, rewritten,
// reset and deleted.

#include "gui/commands/command_context.h"

namespace crds {

class Engine;

void RunDeletion(const CommandContext& context);

// The same with the engine given, whose host should pump the window's events while it
// works on a file (the run itself pumps them between files, with the context's pump);
// tests pass one whose file layer records what is written.
void RunDeletion(const CommandContext& context, Engine& engine);

}  // namespace crds

#pragma once
// "Add All File(s) In Folder" (PushButton3_Click): every file of a chosen folder tree whose
// name matches a typed extension reaches the list.

#include "gui/commands/command_context.h"

namespace crds {

void AddFolderFiles(const CommandContext& context);

}  // namespace crds

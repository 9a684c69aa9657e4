#include "app/add/add_folder_command.h"

namespace crds {

// The folder command comes later.
void AddFolderFiles(const CommandContext& /*context*/) {}

}  // namespace crds

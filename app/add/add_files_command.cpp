#include "app/add/add_files_command.h"

namespace crds {

// The open-file dialog command comes later.
void AddFiles(const CommandContext& /*context*/) {}

}  // namespace crds

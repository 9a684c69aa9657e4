#include "app/add/sample_files_command.h"

namespace crds {

// The sample files command comes later.
void LoadSampleFiles(const CommandContext& /*context*/) {}

}  // namespace crds

#include "files/deletion/rewrite_options.h"

namespace crds {

bool ContainerFitsMemory(std::uint64_t size, const RewriteOptions& options,
                         std::optional<std::uint64_t> available) {
    if (size > options.containerBudget)
        return false;
    return !available || size <= *available / 4;
}

}  // namespace crds

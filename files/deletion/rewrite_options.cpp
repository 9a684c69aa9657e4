#include "files/deletion/rewrite_options.h"

#include <algorithm>

#include "files/platform/available_memory.h"

namespace crds {

bool ContainerFitsMemory(std::uint64_t size, const RewriteOptions& options,
                         std::optional<std::uint64_t> available) {
    if (size > options.containerBudget)
        return false;
    return !available || size <= *available / 4 / std::max<std::size_t>(options.filesAtOnce, 1);
}

bool ContainerFitsMemoryNow(std::uint64_t size, const RewriteOptions& options) {
    if (size > options.containerBudget)
        return false;
    return size <= kContainerAlwaysTried || ContainerFitsMemory(size, options, AvailableMemory());
}

}  // namespace crds

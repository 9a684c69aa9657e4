/*
 * Decides whether content may be rewritten as a container held in memory. It must fit the budget
 * and a quarter of available memory, less what other files under way hold.
 */
#include "files/deletion/rewrite_options.h"

#include "platform/available_memory.h"

namespace crds {

bool ContainerFitsMemory(std::uint64_t size, const RewriteOptions& options,
                         std::optional<std::uint64_t> available, std::uint64_t held) {
    if (size > options.containerBudget)
        return false;
    // With 8 GiB available a quarter is 2 GiB, and 1.5 GiB held leaves 0.5 GiB. Checking held
    // first keeps that subtraction from wrapping.
    return !available || (held <= *available / 4 && size <= *available / 4 - held);
}

bool ContainerFitsMemoryNow(std::uint64_t size, const RewriteOptions& options, std::uint64_t held) {
    if (size > options.containerBudget)
        return false;
    return size <= kContainerAlwaysTried ||
           ContainerFitsMemory(size, options, AvailableMemory(), held);
}

}  // namespace crds

#pragma once
// How the content of a listed file is rewritten: as a scrambled container, which holds
// the whole content in memory, or, where that cannot serve, by random bytes streamed
// over its whole length in place. The limits are named here so that tests can lower
// them.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace crds {

class ContainerMemory;

// The largest content rewritten as a container. Above it, or above a quarter of the
// memory available at that moment, the content is streamed: a run must never be ended
// by the system's out-of-memory killer half way through.
inline constexpr std::uint64_t kContainerMemoryBudget = std::uint64_t{256} << 20;

// The streamed overwrite's piece size: its whole memory, whatever the file's size.
inline constexpr std::size_t kStreamChunk = std::size_t{1} << 20;

struct RewriteOptions {
    std::uint64_t containerBudget = kContainerMemoryBudget;
    std::size_t streamChunk = kStreamChunk;
    // Files rewritten at the same time take their room here (container_memory.h);
    // none: the file is alone.
    ContainerMemory* sharedMemory = nullptr;
};

// Whether `size` bytes of content may be rewritten as a container: within the budget
// and, beside `held` bytes that other files under way hold, within a quarter of
// `available` memory (when known).
bool ContainerFitsMemory(std::uint64_t size, const RewriteOptions& options,
                         std::optional<std::uint64_t> available, std::uint64_t held = 0);

// Content this small is always tried as a container: reading the memory figures would
// cost more than the file itself, and where even this much is missing, the engine's
// out-of-memory failure sends the file to the streamed rewrite.
inline constexpr std::uint64_t kContainerAlwaysTried = std::uint64_t{1} << 20;

// The same with the memory available now, read only for content above
// kContainerAlwaysTried.
bool ContainerFitsMemoryNow(std::uint64_t size, const RewriteOptions& options,
                            std::uint64_t held = 0);

}  // namespace crds

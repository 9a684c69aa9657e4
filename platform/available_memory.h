#pragma once
// How much memory the process may still take before the system (or the control group
// it runs in) starts killing or swapping: the measure for deciding whether a file's
// content may be held whole in memory.

#include <cstdint>
#include <optional>

namespace crds {

// Bytes available at this moment; nullopt when the system does not say.
std::optional<std::uint64_t> AvailableMemory() noexcept;

}  // namespace crds

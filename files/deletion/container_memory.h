#pragma once
// The memory that files under way hold as containers. Files rewritten at the same time
// (crds-cli delete -j) would each find the same memory free and could take it all
// twice; so each takes its room here first, and together they keep to the quarter of
// the free memory that one file alone may hold. A file that finds no room left is
// overwritten by the streamed path, as a file too large for memory is.

#include <cstdint>
#include <mutex>

#include "files/deletion/rewrite_options.h"

namespace crds {

class ContainerMemory {
public:
    // Room for a container of `size` bytes of content, beside what the others hold:
    // true, and held until Give, or false.
    bool Take(std::uint64_t size, const RewriteOptions& options);
    void Give(std::uint64_t size);

private:
    std::mutex mutex_;
    std::uint64_t held_ = 0;
};

// Room for one file's container for as long as it lives: taken from the shared
// ContainerMemory in `options` when there is one, else checked as for a file alone.
class ContainerRoom {
public:
    ContainerRoom(std::uint64_t size, const RewriteOptions& options);
    ~ContainerRoom();
    ContainerRoom(const ContainerRoom&) = delete;
    ContainerRoom& operator=(const ContainerRoom&) = delete;

    bool Granted() const { return granted_; }

private:
    ContainerMemory* shared_;
    std::uint64_t size_;
    bool granted_;
};

}  // namespace crds

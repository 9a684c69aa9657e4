#pragma once
// A file or folder the system keeps open for us, owned by one scope: a descriptor on
// POSIX, a handle on Windows, closed on every way out.

#include <utility>

namespace crds {

#ifdef _WIN32
using NativeDescriptor = void*;  // HANDLE
#else
using NativeDescriptor = int;
#endif

class Descriptor {
public:
    Descriptor() noexcept = default;
    explicit Descriptor(NativeDescriptor native) noexcept : native_(native) {}
    ~Descriptor() { Close(native_); }
    Descriptor(Descriptor&& other) noexcept : native_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    NativeDescriptor get() const noexcept { return native_; }
    // False for the system's "no descriptor" (-1; on Windows INVALID_HANDLE_VALUE or null).
    bool valid() const noexcept;
    // Gives the descriptor up without closing it.
    NativeDescriptor release() noexcept { return std::exchange(native_, None()); }
    void reset(NativeDescriptor native = None()) noexcept { Close(std::exchange(native_, native)); }

    static NativeDescriptor None() noexcept;

private:
    // Errors of the close are not reported: what had to reach the disk was flushed
    // before, by whoever wrote it.
    static void Close(NativeDescriptor native) noexcept;

    NativeDescriptor native_ = None();
};

}  // namespace crds

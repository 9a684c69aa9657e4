#pragma once
// Runtime errors raised inside the engine. The file operations catch them and turn
// them into a status; routines below them (cipher, HE3 coder, name scrambler) raise
// them to whoever called them, as a caller's error report expects.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace crds {

// Error numbers a user may see in a report; values follow the classic runtime's.
enum class ErrorNumber : std::int32_t {
    InvalidArgument = 5,      // "Invalid procedure call or argument"
    Overflow = 6,             // "Overflow"
    OutOfMemory = 7,          // "Out of memory"
    SubscriptOutOfRange = 9,  // "Subscript out of range"
    FileNotFound = 53,        // "File not found"
    DiskFull = 61,            // "Disk full" (a quota that is used up too)
    FileAlreadyExists = 58,   // "File already exists"
    PermissionDenied = 70,    // "Permission denied"
    PathFileAccess = 75,      // "Path/File access error" (and other I/O failures)
    PathNotFound = 76,        // "Path not found"
    He3Identification = static_cast<std::int32_t>(0x80040000u),
    // A file beyond a size limit (the container's, the file system's, the process's);
    // the classic runtime has no number of its own for it.
    FileTooLarge = static_cast<std::int32_t>(0x80040001u),
};

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(ErrorNumber number, const std::string& description, std::string source = {})
        : std::runtime_error(description), number_(number), source_(std::move(source)) {}

    ErrorNumber number() const noexcept { return number_; }
    const std::string& source() const noexcept { return source_; }
    std::string description() const { return what(); }

private:
    ErrorNumber number_;
    std::string source_;
};

// The runtime's standard descriptions.
inline constexpr const char* kInvalidArgumentText = "Invalid procedure call or argument";
inline constexpr const char* kOverflowText = "Overflow";
inline constexpr const char* kOutOfMemoryText = "Out of memory";
inline constexpr const char* kSubscriptText = "Subscript out of range";

[[noreturn]] inline void RaiseSubscriptOutOfRange() {
    throw RuntimeError(ErrorNumber::SubscriptOutOfRange, kSubscriptText);
}
[[noreturn]] inline void RaiseOverflow() {
    throw RuntimeError(ErrorNumber::Overflow, kOverflowText);
}
[[noreturn]] inline void RaiseInvalidArgument() {
    throw RuntimeError(ErrorNumber::InvalidArgument, kInvalidArgumentText);
}

}  // namespace crds

#pragma once
// The recovery copy of a file rewritten in place. Before a file is overwritten where it
// lies, everything needed to get back a whole file goes into a new file beside it: the
// container about to be written (scrambling) or the container about to be replaced
// (unscrambling). Plain content never goes into it. Its name is derived from the file's
// name alone, so that the next run on the file finds it.
//
//   offset  size  content
//   0       8     "crdsCOPY"
//   8       4     version (1)
//   12      4     direction: 1 scrambling (the copy is the result), 2 unscrambling (the
//                 copy is the file as it was)
//   16      16    the file's identity (device and object: inode / file index)
//   32      8     the file's length when the run began
//   40      4     length N of the file's name (UTF-8)
//   44      4     check of the bytes 0..43 and the name, to tell a torn head
//   48      N     the file's name
//   48+N    P     the copy
//   48+N+P  24    "crdsDONE", P, check of everything before the trailer
//
// Little-endian throughout. The trailer is written last and flushed with the rest: a
// copy whose trailer and check are right was wholly on the disk before the file itself
// was touched.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/folder_entries.h"

namespace crds {

class RecoveryCheck;

enum class RecoveryDirection : std::uint32_t { Scrambling = 1, Unscrambling = 2 };

struct RecoveryHead {
    RecoveryDirection direction = RecoveryDirection::Scrambling;
    platform::FileIdentity identity;
    std::uint64_t length = 0;
    std::string name;  // the file's bare name, UTF-8
};

// The name of the recovery copy of the file named `name` (a bare name): a fixed prefix
// and a hash of the name, well inside any file system's name limit.
std::filesystem::path RecoveryName(const std::filesystem::path& name);

// The bytes around the copy.
std::size_t RecoveryHeadSize(const RecoveryHead& head);
inline constexpr std::size_t kRecoveryTrailerSize = 24;

// A recovery copy being written, through the new file it was created as: the head at
// once, then the copy in order from its start (Write's offsets count from the copy's
// start and must follow on). Flush writes the trailer the first time and makes the
// whole file reach the disk. Size is the copy's length so far: a new file has no old
// tail.
class RecoveryWriter final : public OpenFile {
public:
    RecoveryWriter(std::unique_ptr<OpenFile> file, const RecoveryHead& head);
    ~RecoveryWriter() override;

    std::uint64_t Size() override { return written_; }
    std::size_t Read(std::uint64_t offset, std::uint8_t* data, std::size_t count) override;
    void Write(std::uint64_t offset, const std::uint8_t* data, std::size_t count) override;
    void Flush() override;
    void StartWriteback(std::uint64_t offset, std::uint64_t count) override;
    void Truncate(std::uint64_t length) override;
    void Close() override { file_->Close(); }
    NativeFile Native() override { return file_->Native(); }

private:
    std::unique_ptr<OpenFile> file_;
    std::unique_ptr<RecoveryCheck> check_;
    std::uint64_t headSize_ = 0;
    std::uint64_t written_ = 0;
    bool sealed_ = false;
};

// What a recovery copy found on the disk holds.
struct RecoveryFound {
    enum State {
        Foreign,     // not a recovery copy, or one of another file
        Incomplete,  // never wholly on the disk: the file itself was not touched
        Complete,    // whole and checked
    };
    State state = Foreign;
    std::optional<RecoveryHead> head;    // when the head could be read and checked
    std::span<const std::uint8_t> copy;  // Complete: the copy, inside `bytes`
    std::vector<std::uint8_t> bytes;
};

// Reads and checks the whole recovery copy. A head that is not whole, or torn, with
// the right start makes the copy Incomplete (it was never sealed); any other start,
// Foreign. The identity is not compared here.
RecoveryFound ReadRecovery(OpenFile& file, const std::filesystem::path& path);

}  // namespace crds

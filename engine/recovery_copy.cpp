/*
 * Writes and reads the recovery copy file. The file is a head, then the copy's bytes, then a
 * trailer holding a magic, the byte count and a 64-bit check over the head and the bytes. The head
 * holds a magic, a version, the direction, the file's identity, its old length, its name and a
 * 32-bit check of the head. RecoveryWriter writes the head when it is built, appends bytes
 * strictly in order while feeding a RecoveryCheck, and adds the trailer on its first Flush.
 * ReadRecovery reads the file back and grades it: Foreign when the magic differs, Incomplete when
 * the head or the trailer fails, Complete with a span over the copy's bytes. All integers are
 * little-endian.
 */
#include "engine/recovery_copy.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "engine/container_format.h"
#include "platform/runtime_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeadMagic = "crdsCOPY";
constexpr std::string_view kTrailerMagic = "crdsDONE";
constexpr std::uint32_t kVersion = 1;
// Fixed head layout: magic at 0, version at 8, direction at 12, device at 16, object at 24, old
// length at 32, name size at 40 and the head check at 44. The name follows from 48.
constexpr std::size_t kFixedHead = 48;
// A name is at most 255 UTF-16 units, 765 bytes of UTF-8; anything longer is no head.
constexpr std::uint32_t kMaxName = 1024;

// Byte 0 is the lowest; GetU32 and GetU64 read the same order back.
void PutU32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutU64(std::uint8_t* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetU32(const std::uint8_t* at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

std::uint64_t GetU64(const std::uint8_t* at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

std::uint64_t Rotate(std::uint64_t value, int by) {
    return (value << by) | (value >> (64 - by));
}

}  // namespace

// A 64-bit check over a stream of bytes, fed in pieces of any size, a word at a time so
// that it keeps pace with the writing. It only has to notice bytes that never reached
// the disk (zeros, old blocks, a cut), not an attacker.
class RecoveryCheck {
public:
    // Pieces of any size give the same state as one pass. For example, adding 3 bytes and then 10
    // bytes first fills the 5 bytes pending_ lacks, mixes that word, and leaves 5 bytes pending,
    // exactly as adding all 13 at once would.
    void Add(const std::uint8_t* data, std::size_t count) {
        total_ += count;
        while (count > 0 && pending_ > 0) {
            word_[pending_++] = *data++;
            --count;
            if (pending_ == 8) {
                Mix(GetU64(word_.data()));
                pending_ = 0;
            }
        }
        for (; count >= 8; data += 8, count -= 8)
            Mix(GetU64(data));
        for (; count > 0; --count)
            word_[pending_++] = *data++;
    }

    // The pending bytes are padded with zeros and mixed as a last word. total_ is then folded in,
    // so a tail of zero bytes still changes the value. The method is const, so calling it leaves
    // the running check as it was.
    std::uint64_t Value() const {
        std::array<std::uint8_t, 8> last{};
        std::copy_n(word_.begin(), pending_, last.begin());
        std::uint64_t h = Mixed(state_, GetU64(last.data())) ^ total_;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        return h ^ (h >> 33);
    }

    // Used by the reader to recompute, in one pass, what the writer gathered piece by piece.
    static std::uint64_t Of(std::span<const std::uint8_t> bytes) {
        RecoveryCheck check;
        check.Add(bytes.data(), bytes.size());
        return check.Value();
    }

private:
    static std::uint64_t Mixed(std::uint64_t state, std::uint64_t word) {
        return Rotate(state ^ (word * 0x9e3779b97f4a7c15ULL), 29) * 0xbf58476d1ce4e5b9ULL;
    }
    void Mix(std::uint64_t word) { state_ = Mixed(state_, word); }

    std::uint64_t state_ = 0x6a09e667f3bcc908ULL;
    std::uint64_t total_ = 0;
    std::array<std::uint8_t, 8> word_{};
    std::size_t pending_ = 0;
};

namespace {

// The head's check covers the head with its own field taken as zero.
std::uint64_t HeadCheck(std::span<const std::uint8_t> head) {
    // The first 44 bytes, then four zeros where the check sits, then the name. This way the value
    // can be computed before the check field is filled in, and checked again after.
    constexpr std::array<std::uint8_t, 4> kZero{};
    RecoveryCheck check;
    check.Add(head.data(), 44);
    check.Add(kZero.data(), kZero.size());
    check.Add(head.data() + kFixedHead, head.size() - kFixedHead);
    return check.Value();
}

std::string NameText(const fs::path& name) {
    const std::u8string text = name.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// The vector starts zeroed, so bytes 44 to 47 are still zero when HeadCheck runs; only the check's
// low 32 bits are stored.
std::vector<std::uint8_t> HeadBytes(const RecoveryHead& head) {
    std::vector<std::uint8_t> bytes(kFixedHead + head.name.size());
    std::memcpy(bytes.data(), kHeadMagic.data(), kHeadMagic.size());
    PutU32(&bytes[8], kVersion);
    PutU32(&bytes[12], static_cast<std::uint32_t>(head.direction));
    PutU64(&bytes[16], head.identity.device);
    PutU64(&bytes[24], head.identity.object);
    PutU64(&bytes[32], head.length);
    PutU32(&bytes[40], static_cast<std::uint32_t>(head.name.size()));
    std::memcpy(bytes.data() + kFixedHead, head.name.data(), head.name.size());
    PutU32(&bytes[44], static_cast<std::uint32_t>(HeadCheck(bytes)));
    return bytes;
}

}  // namespace

// The result is always ".crds-recovery-" followed by 16 lowercase hex digits, highest first. It
// depends only on the name's UTF-8 bytes, so every run finds the copy the same way.
fs::path RecoveryName(const fs::path& name) {
    // FNV-1a over the name's bytes: the same name gives the same copy's name on every
    // run and every system.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : NameText(name)) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 0x100000001b3ULL;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = ".crds-recovery-";
    for (int shift = 60; shift >= 0; shift -= 4)
        text += kDigits[(hash >> shift) & 0xf];
    return fs::path(text);
}

// Equals the size of the bytes HeadBytes produces for the same head.
std::size_t RecoveryHeadSize(const RecoveryHead& head) {
    return kFixedHead + head.name.size();
}

// The head also starts the running check, because the trailer's check covers the head and the
// copy's bytes together.
RecoveryWriter::RecoveryWriter(std::unique_ptr<OpenFile> file, const RecoveryHead& head)
    : file_(std::move(file)), check_(std::make_unique<RecoveryCheck>()) {
    const std::vector<std::uint8_t> bytes = HeadBytes(head);
    // One write: a kill leaves the head whole or absent.
    file_->Write(0, bytes.data(), bytes.size());
    check_->Add(bytes.data(), bytes.size());
    headSize_ = bytes.size();
}

RecoveryWriter::~RecoveryWriter() = default;

// Reading or cutting the copy is refused with InvalidArgument; only in-order appends keep the
// running check right.
std::size_t RecoveryWriter::Read(std::uint64_t, std::uint8_t*, std::size_t) {
    throw RuntimeError(ErrorNumber::InvalidArgument, kInvalidArgumentText);
}

void RecoveryWriter::Truncate(std::uint64_t) {
    throw RuntimeError(ErrorNumber::InvalidArgument, kInvalidArgumentText);
}

// Offsets count from the start of the copy's content and are shifted past the head. Writing after
// the trailer is refused, since the trailer sits at the old end.
void RecoveryWriter::Write(std::uint64_t offset, const std::uint8_t* data, std::size_t count) {
    // The check is taken as the bytes go by, so they must come in order.
    if (offset != written_ || sealed_)
        throw RuntimeError(ErrorNumber::InvalidArgument, kInvalidArgumentText);
    file_->Write(headSize_ + offset, data, count);
    check_->Add(data, count);
    written_ += count;
}

// Shifted past the head, like Write.
void RecoveryWriter::StartWriteback(std::uint64_t offset, std::uint64_t count) {
    file_->StartWriteback(headSize_ + offset, count);
}

// The trailer is written once; later calls only flush. Until the trailer is on the disk, a read of
// the file grades it Incomplete.
void RecoveryWriter::Flush() {
    if (!sealed_) {
        std::array<std::uint8_t, kRecoveryTrailerSize> trailer{};
        std::memcpy(trailer.data(), kTrailerMagic.data(), kTrailerMagic.size());
        PutU64(&trailer[8], written_);
        PutU64(&trailer[16], check_->Value());
        file_->Write(headSize_ + written_, trailer.data(), trailer.size());
        sealed_ = true;
    }
    file_->Flush();
}

RecoveryFound ReadRecovery(OpenFile& file, const fs::path& path) {
    RecoveryFound found;
    found.bytes = ReadWhole(file, path, kMaxContentSize + 2 * kMaxName + 4096, 0);
    const std::vector<std::uint8_t>& bytes = found.bytes;
    // A file shorter than the magic is compared only over its length. An empty file left by a kill
    // between creating the copy and writing its head therefore counts as Incomplete, not Foreign.
    const std::size_t start = std::min(bytes.size(), kHeadMagic.size());
    if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(start),
                    kHeadMagic.begin())) {
        return found;  // Foreign
    }
    found.state = RecoveryFound::Incomplete;
    if (bytes.size() < kFixedHead)
        return found;
    const std::uint32_t nameSize = GetU32(&bytes[40]);
    // The name size is bounded first, so that an absurd size read from the file cannot make
    // headSize huge.
    if (nameSize > kMaxName || bytes.size() < kFixedHead + nameSize)
        return found;
    const std::size_t headSize = kFixedHead + nameSize;
    const std::span<const std::uint8_t> headBytes(bytes.data(), headSize);
    // A wrong version or head check leaves head unset; settling then rolls back and removes the
    // copy.
    if (GetU32(&bytes[8]) != kVersion ||
        GetU32(&bytes[44]) != static_cast<std::uint32_t>(HeadCheck(headBytes))) {
        return found;
    }
    const std::uint32_t direction = GetU32(&bytes[12]);
    if (direction != static_cast<std::uint32_t>(RecoveryDirection::Scrambling) &&
        direction != static_cast<std::uint32_t>(RecoveryDirection::Unscrambling)) {
        return found;
    }
    RecoveryHead head;
    head.direction = static_cast<RecoveryDirection>(direction);
    head.identity = {GetU64(&bytes[16]), GetU64(&bytes[24])};
    head.length = GetU64(&bytes[32]);
    head.name.assign(reinterpret_cast<const char*>(&bytes[kFixedHead]), nameSize);
    found.head = std::move(head);

    // The head is valid but there is no room for a trailer, so the result is Incomplete with its
    // head.
    if (bytes.size() < headSize + kRecoveryTrailerSize)
        return found;
    // The copy's size is whatever lies between the head and a trailer at the very end. With a
    // 58-byte head and a file of 58 + 100 + kRecoveryTrailerSize bytes, the size is 100. Any cut
    // or extra bytes then disagree with the count stored in the trailer.
    const std::size_t copySize = bytes.size() - headSize - kRecoveryTrailerSize;
    const std::uint8_t* const trailer = bytes.data() + headSize + copySize;
    if (!std::equal(kTrailerMagic.begin(), kTrailerMagic.end(), trailer) ||
        GetU64(trailer + 8) != copySize ||
        GetU64(trailer + 16) != RecoveryCheck::Of(std::span(bytes.data(), headSize + copySize))) {
        return found;
    }
    found.state = RecoveryFound::Complete;
    // The span points into found.bytes, so it is only good while that vector's buffer lives.
    found.copy = std::span(bytes.data() + headSize, copySize);
    return found;
}

}  // namespace crds

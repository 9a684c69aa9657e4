// Scrambling: the whole content is compressed in place with the HE3 coder, a random
// check block is drawn, and the header (check block, extension, 0), the compressed
// data and the trailer (the check block's last two bytes) are enciphered as one
// stream behind the plain banner. The container is written over the destination in
// its four pieces, so the content is never copied whole.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <new>
#include <optional>

#include "engine/codepage.h"
#include "engine/engine.h"
#include "engine/he3.h"
#include "engine/in_place_run.h"
#include "engine/recovery_copy.h"
#include "platform/runtime_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

// Room for the HE3 stored form's identification string, so that growing the content
// by it needs no second buffer.
constexpr std::size_t kHe3StoredOverhead = 4;

constexpr std::size_t kWhiteningPasses = 16;
// Each whitening key is raw bytes passed as key A with an empty key B, so the cipher's rule that
// key A is not empty is always met.
constexpr std::size_t kWhiteningKeySize = 16;

// The banner's characters are reinterpreted as bytes with no code page conversion, and it is
// written unenciphered as the first of the four pieces.
std::span<const std::uint8_t> BannerBytes() {
    return {reinterpret_cast<const std::uint8_t*>(kBannerText.data()), kBannerText.size()};
}

}  // namespace

// Draws a block whose byte 0 is its own length n. Whitening starts at block.data()+1, so byte 0
// stays n. When the real keys later encipher the whole block, the decoder deciphers n first and
// reads n-1 more bytes. The method re-keys cipher_ on every pass, so callers must key the cipher
// only after it returns.
std::vector<std::uint8_t> Engine::MakeCheckBlock() {
    random_->Reseed();
    // Whole part of r x range, with r held inside [0, 1) whatever the source gives.
    const auto draw = [this](double range) {
        // Clamping keeps r*range strictly below range. A source value of 1.0 gives 255.99… for
        // draw(256), which truncates to 255 and never reaches 256.
        const double r = std::clamp(random_->Next(), 0.0, std::nextafter(1.0, 0.0));
        return static_cast<std::size_t>(r * range);
    };
    const std::size_t n = kCheckBlockMin + draw(kCheckBlockMax - kCheckBlockMin + 1);
    std::vector<std::uint8_t> block(n);
    block[0] = static_cast<std::uint8_t>(n);
    for (std::size_t i = 1; i < n; ++i)
        block[i] = static_cast<std::uint8_t>(draw(256));
    // Whitening: sixteen passes of the cipher under random raw-byte keys, the third,
    // sixth, ... deciphering instead, so the block is no plain generator output.
    for (std::size_t pass = 1; pass <= kWhiteningPasses; ++pass) {
        std::array<std::uint8_t, kWhiteningKeySize> key{};
        for (auto& b : key)
            b = static_cast<std::uint8_t>(draw(256));
        cipher_.InitKeystream(std::span<const std::uint8_t>(key), std::span<const std::uint8_t>());
        // Passes 3, 6, 9, 12 and 15 decipher and the other eleven encipher.
        if (pass % 3 != 0)
            cipher_.EncryptBuffer(block.data() + 1, n - 1);
        else
            cipher_.DecryptBuffer(block.data() + 1, n - 1);
    }
    return block;
}

// Builds prefix, check block, extension and a 0 terminator. It enciphers everything after the
// prefix under the real keys and leaves the cipher positioned for the data that follows. The
// trailer keeps the block's last two bytes unenciphered. The decoder compares these with the
// deciphered trailer, as its c1 and c2, which are the block bytes at 1-based positions n-1 and n.
Engine::Head Engine::StartContainer(std::span<const std::uint8_t> prefix,
                                    std::u16string_view extension, std::u16string_view keyA,
                                    std::u16string_view keyB) {
    const std::vector<std::uint8_t> block = MakeCheckBlock();
    const std::size_t n = block.size();
    // Going through the ANSI code page gives one byte per character, which is what ContainerBound
    // counts.
    const std::vector<std::uint8_t> extensionBytes = ToAnsi(extension);
    Head head;
    head.trailer = {block[n - 2], block[n - 1]};
    head.bytes.reserve(prefix.size() + n + extensionBytes.size() + 1);
    head.bytes.insert(head.bytes.end(), prefix.begin(), prefix.end());
    head.bytes.insert(head.bytes.end(), block.begin(), block.end());
    head.bytes.insert(head.bytes.end(), extensionBytes.begin(), extensionBytes.end());
    // The decoder deciphers extension bytes until it reaches a 0.
    head.bytes.push_back(0);
    cipher_.InitKeystream(keyA, keyB);
    cipher_.EncryptBuffer(head.bytes.data() + prefix.size(), head.bytes.size() - prefix.size());
    return head;
}

// Enciphers in pieces that end at multiples of kCheckpointInterval. With an interval of 1000 and a
// size of 2500, the pieces are 0..0, 1000 bytes twice, then 2001..2499. There is no checkpoint
// after the last piece, because 2499 is no multiple. If ready refuses a piece, that piece stays
// plain and the result is false. A CipherCheckpoint that returns true also ends the loop with
// false. A size of 0 skips the loop and returns true.
bool Engine::EncipherBlock(std::uint8_t* block, std::size_t size, double scale, double offset,
                           const std::function<bool(std::size_t end)>& ready,
                           const std::function<void(std::size_t count)>& enciphered) {
    // The checkpoint after byte j runs whenever j is a multiple of the interval, byte 0
    // included.
    const std::size_t last = size - 1;
    for (std::size_t pos = 0; pos < size;) {
        const std::size_t checkpoint =
            (pos + kCheckpointInterval - 1) / kCheckpointInterval * kCheckpointInterval;
        const std::size_t end = std::min(checkpoint, last);
        if (ready && !ready(end))
            return false;
        cipher_.EncryptBuffer(block + pos, end - pos + 1);
        pos = end + 1;
        if (enciphered)
            enciphered(pos);
        if (end == checkpoint && CipherCheckpoint(checkpoint, last, scale, offset))
            return false;
    }
    return true;
}

// The data, and then the trailer, continue the same stream that StartContainer opened, matching
// the order in which the decoder deciphers them. 44.0 and 56.0 are passed to CipherCheckpoint
// unchanged.
bool Engine::Scramble(Container& container, std::u16string_view extension, std::u16string_view keyA,
                      std::u16string_view keyB) {
    std::vector<std::uint8_t>& data = container.data;
    if (data.size() > kMaxContentSize)
        throw RuntimeError(ErrorNumber::FileTooLarge, "File too large");
    // The content is replaced in place by its HE3 stream.
    HuffmanEncode(data, static_cast<std::int32_t>(data.size()), *control_);
    if (control_->Cancelled())
        return false;

    Head head = StartContainer({}, extension, keyA, keyB);
    container.header = std::move(head.bytes);
    container.trailer = head.trailer;
    if (!EncipherBlock(data.data(), data.size(), 44.0, 56.0, {}, {}))
        return false;
    cipher_.EncryptBuffer(container.trailer.data(), container.trailer.size());
    return true;
}

CryptResult Engine::EncryptFile(const fs::path& source, const fs::path& destination,
                                std::u16string_view keyA, std::u16string_view keyB) {
    CryptResult result = Guarded(CryptStatusCode::EncodeFileError, &source,
                                 [&] { return EncryptFileSteps(source, destination, keyA, keyB); });
    result.output = result.Succeeded() ? destination : source;
    return result;
}

CryptStatusCode Engine::EncryptFileSteps(const fs::path& source, const fs::path& destination,
                                         std::u16string_view keyA, std::u16string_view keyB) {
    // A status from the overlapped path ends the call here; an empty result falls through.
    if (files_->Inspect(source).size >= overlap_.threshold) {
        if (auto status = EncryptFileOverlapped(source, destination, keyA, keyB))
            return *status;
        // Without a second thread the same work runs on this one.
    }
    // In place, the room for the copy is known to be there before anything is read.
    std::optional<InPlaceRun> run;
    if (source.lexically_normal() == destination.lexically_normal()) {
        run.emplace(*files_, source, RecoveryDirection::Scrambling);
        const std::uint64_t size = files_->Inspect(source).size;
        const std::uint64_t bound = ContainerBound(size, ExtensionOf(source));
        // The file may grow from size to bound. RoomInPlace therefore asks for the recovery head
        // and trailer, a copy as large as bound, and bound minus size.
        run->RequireRoom(RoomInPlace(bound, size, bound, source.filename()));
    }
    Container container;
    {
        const BusyPointer busy(*control_);
        const auto file = files_->OpenRead(source);
        // The spare kHe3StoredOverhead bytes let the coder grow the content without reallocating.
        container.data = ReadWhole(*file, source, kMaxContentSize, kHe3StoredOverhead);
        file->Close();
    }
    if (!Scramble(container, ExtensionOf(source), keyA, keyB))
        return CryptStatusCode::EncodeCancelled;
    const BusyPointer busy(*control_);
    const std::array<std::span<const std::uint8_t>, 4> pieces = {BannerBytes(), container.header,
                                                                 container.data, container.trailer};
    if (!run) {
        WriteInPlace(*files_, destination, pieces);
        return CryptStatusCode::Success;
    }
    // In order: open the target, write the whole container into the recovery copy, seal the copy,
    // and only then overwrite the file. Any failure goes through Raise.
    try {
        run->OpenTarget();
        RecoveryWriter& copy = run->StartCopy();
        for (const auto piece : pieces)
            copy.Write(copy.Size(), piece.data(), piece.size());
        run->Seal();
        WriteInPlace(run->Target(), pieces);
        run->Done();
    } catch (...) {
        run->Raise();
    }
    return CryptStatusCode::Success;
}

// Example: for a 1000-byte file with extension "txt", the bound is kBannerSize + kCheckBlockMax +
// 3 + 1 + 1000 + 4 + kTrailerSize.
std::uint64_t Engine::ContainerBound(std::uint64_t size, std::u16string_view extension) {
    // The stored form is the longest HE3 block; an extension character is one byte.
    return kBannerSize + kCheckBlockMax + extension.size() + 1 + size + kHe3StoredOverhead +
           kTrailerSize;
}

// The head is sized with a name made of as many spaces as the filename's UTF-8 bytes. Example:
// copy 100, before 100 and after 120 give head + 100 + trailer + 20.
std::uint64_t Engine::RoomInPlace(std::uint64_t copy, std::uint64_t before, std::uint64_t after,
                                  const fs::path& path) {
    RecoveryHead head;
    const std::u8string name = path.filename().u8string();
    head.name.assign(name.size(), ' ');
    return RecoveryHeadSize(head) + copy + kRecoveryTrailerSize +
           (after > before ? after - before : 0);
}

CryptResult Engine::ScrambleOpenFile(OpenFile& file, const fs::path& shown,
                                     std::u16string_view keyA, std::u16string_view keyB) {
    return Guarded(CryptStatusCode::EncodeFileError, &shown,
                   [&] { return ScrambleOpenFileSteps(file, shown, keyA, keyB); });
}

// Unlike EncryptFileSteps, this checks the key and rejects an empty file first. It then writes
// over the same open file, with no recovery copy.
CryptStatusCode Engine::ScrambleOpenFileSteps(OpenFile& file, const fs::path& shown,
                                              std::u16string_view keyA, std::u16string_view keyB) {
    if (!KeyUsable(keyA))
        return CryptStatusCode::KeyUnusable;
    if (file.Size() < 1)
        return CryptStatusCode::EmptyFile;
    if (file.Size() >= overlap_.threshold) {
        if (auto status = ScrambleOpenFileOverlapped(file, shown, keyA, keyB))
            return *status;
    }
    Container container;
    {
        const BusyPointer busy(*control_);
        container.data = ReadWhole(file, shown, kMaxContentSize, kHe3StoredOverhead);
    }
    if (!Scramble(container, ExtensionOf(shown), keyA, keyB))
        return CryptStatusCode::EncodeCancelled;
    const BusyPointer busy(*control_);
    const std::array<std::span<const std::uint8_t>, 4> pieces = {BannerBytes(), container.header,
                                                                 container.data, container.trailer};
    WriteInPlace(file, pieces);
    return CryptStatusCode::Success;
}

CryptResult Engine::ScrambleBytes(std::vector<std::uint8_t>& data, std::u16string_view extension,
                                  std::u16string_view keyA, std::u16string_view keyB) {
    return Guarded(CryptStatusCode::EncodeFileError, nullptr, [&] {
        if (!KeyUsable(keyA))
            return CryptStatusCode::KeyUnusable;
        if (data.empty())
            return CryptStatusCode::EmptyFile;
        Container container;
        container.data = std::move(data);
        // A moved-from vector is only valid, not necessarily empty, so it is cleared. If Scramble
        // is cancelled or throws, data therefore stays empty.
        data.clear();
        if (!Scramble(container, extension, keyA, keyB))
            return CryptStatusCode::EncodeCancelled;
        const auto banner = BannerBytes();
        data.reserve(banner.size() + container.header.size() + container.data.size() +
                     kTrailerSize);
        // The output is the same four pieces that the file paths write, joined into one buffer.
        data.assign(banner.begin(), banner.end());
        data.insert(data.end(), container.header.begin(), container.header.end());
        data.insert(data.end(), container.data.begin(), container.data.end());
        data.insert(data.end(), container.trailer.begin(), container.trailer.end());
        return CryptStatusCode::Success;
    });
}

}  // namespace crds

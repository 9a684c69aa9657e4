// Unscrambling: the container is read whole and deciphered as one stream, checking in
// this order that the check block fits the file (23), that the extension ends before
// the file does (22), that the host did not cancel (21), that the trailer matches the
// check block (23), and finally that the HE3 stream decodes (5 or 22). The data is
// deciphered by moving it to the front of the buffer it was read into, so there is no
// second copy; nothing is written unless every check passed.
//
// Every index into the container is checked: one beyond the end raises the runtime's
// "Subscript out of range", which becomes status 22 like any other runtime error.

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <optional>

#include "engine/engine.h"
#include "engine/he3.h"
#include "engine/in_place_run.h"
#include "engine/recovery_copy.h"
#include "platform/runtime_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

// The largest container whose HE3 stream (everything after the banner, the check
// block length and the terminator, less the trailer) fits the coder's signed 32 bits.
constexpr std::uint64_t kMaxContainerSize = 0x7fffffffu + kBannerSize + 1 + kTrailerSize;

std::uint8_t ByteAt(const std::vector<std::uint8_t>& data, std::size_t index) {
    if (index >= data.size())
        RaiseSubscriptOutOfRange();
    return data[index];
}

bool StartsWithBanner(const std::vector<std::uint8_t>& data) {
    return data.size() >= kBannerSize &&
           std::equal(kBannerText.begin(), kBannerText.end(), data.begin(),
                      [](char c, std::uint8_t b) { return b == static_cast<std::uint8_t>(c); });
}

}  // namespace

CryptStatusCode Engine::Unscramble(std::vector<std::uint8_t>& data, std::u16string_view keyA,
                                   std::u16string_view keyB) {
    const std::size_t size = data.size();
    if (size > kMaxContainerSize)
        throw RuntimeError(ErrorNumber::FileTooLarge, "File too large");
    // The banner alone leaves no room for a check block.
    if (size <= kBannerSize) {
        return CryptStatusCode::DecodeFailed;
    }
    cipher_.InitKeystream(keyA, keyB);

    const std::size_t n = cipher_.DecryptByte(data[kBannerSize]);
    if (kBannerSize + n > size - 1) {
        return CryptStatusCode::DecodeFailed;
    }
    std::uint8_t c1 = 0;
    std::uint8_t c2 = 0;
    for (std::size_t j = 2; j <= n; ++j) {
        const std::uint8_t x = cipher_.DecryptByte(ByteAt(data, kBannerSize + j - 1));
        if (j == n - 1)
            c1 = x;
        if (j == n)
            c2 = x;
    }

    // The extension is deciphered and skipped; only its terminator matters.
    std::size_t k = 0;
    std::uint8_t x;
    do {
        x = cipher_.DecryptByte(ByteAt(data, kBannerSize + n + k));
        ++k;
    } while (x != 0);

    const std::size_t first = kBannerSize + n + k;  // offset of the first data byte
    // last = (size - 1) - first - 2 may be negative: then there is no data at all.
    const bool hasData = size >= first + 3;
    const std::size_t last = hasData ? size - 3 - first : 0;
    if (hasData) {
        for (std::size_t pos = 0; pos <= last;) {
            const std::size_t checkpoint =
                (pos + kCheckpointInterval - 1) / kCheckpointInterval * kCheckpointInterval;
            const std::size_t end = std::min(checkpoint, last);
            const std::size_t count = end - pos + 1;
            std::memmove(data.data() + pos, data.data() + first + pos, count);
            cipher_.DecryptBuffer(data.data() + pos, count);
            pos = end + 1;
            if (end == checkpoint && CipherCheckpoint(checkpoint, last, 50.0, 0.0))
                break;
        }
    }
    if (control_->Cancelled())
        return CryptStatusCode::DecodeCancelled;

    // The moved data never reaches the last two bytes: they still hold the trailer.
    const std::uint8_t d1 = cipher_.DecryptByte(ByteAt(data, size - 2));
    const std::uint8_t d2 = cipher_.DecryptByte(ByteAt(data, size - 1));
    if (d1 != c1 || d2 != c2) {
        return CryptStatusCode::DecodeFailed;
    }
    if (!hasData)
        RaiseSubscriptOutOfRange();  // a payload of no bytes cannot be sized

    data.resize(last + 1);
    const CryptStatusCode status =
        HuffmanDecode(data, static_cast<std::int32_t>(last + 1), *control_);
    return control_->Cancelled() ? CryptStatusCode::DecodeCancelled : status;
}

CryptResult Engine::DecryptFile(const fs::path& source, const fs::path& destination,
                                std::u16string_view keyA, std::u16string_view keyB) {
    CryptResult result = Guarded(CryptStatusCode::DecodeFileError, &source, [&] {
        // In place, the container goes into the recovery copy as it was read, before
        // the cipher turns it into the plain content, and reaches the disk while the
        // content is unscrambled. Only the copy is written before the content has come
        // out right, and a copy that could not be made is reported only once the file
        // itself has been opened for writing, so that the file's own refusal comes
        // first.
        std::optional<InPlaceRun> run;
        if (source.lexically_normal() == destination.lexically_normal()) {
            run.emplace(*files_, source, RecoveryDirection::Unscrambling);
            const std::uint64_t size = files_->Inspect(source).size;
            run->RequireRoom(RoomInPlace(size, size, size, source));
        }
        std::vector<std::uint8_t> data;
        {
            const BusyPointer busy(*control_);
            const auto file = files_->OpenRead(source);
            data = ReadWhole(*file, source, kMaxContainerSize, 0);
            file->Close();
        }
        const std::uint64_t before = data.size();
        std::exception_ptr copyFailure;
        if (run) {
            try {
                RecoveryWriter& copy = run->StartCopy();
                copy.Write(0, data.data(), data.size());
                copy.StartWriteback(0, data.size());
            } catch (...) {
                copyFailure = std::current_exception();
            }
        }
        const CryptStatusCode status = Unscramble(data, keyA, keyB);
        if (status != CryptStatusCode::Success)
            return status;  // the copy goes with the run
        const BusyPointer busy(*control_);
        const std::array<std::span<const std::uint8_t>, 1> pieces = {data};
        if (!run) {
            WriteInPlace(*files_, destination, pieces);
            return CryptStatusCode::Success;
        }
        try {
            run->OpenTarget();
            if (copyFailure)
                std::rethrow_exception(copyFailure);
            // The copy takes its room already; the file grows only where the plain
            // content is the longer.
            if (data.size() > before) {
                run->RequireRoom(data.size() - before,
                                 RoomInPlace(before, before, data.size(), source));
            }
            run->Seal();
            WriteInPlace(run->Target(), pieces);
            run->Done();
        } catch (...) {
            run->Raise();
        }
        return CryptStatusCode::Success;
    });
    result.output = result.Succeeded() ? destination : source;
    return result;
}

CryptResult Engine::UnscrambleBytes(std::vector<std::uint8_t>& data, std::u16string_view keyA,
                                    std::u16string_view keyB) {
    return Guarded(CryptStatusCode::DecodeFileError, nullptr, [&] {
        if (!KeyUsable(keyA))
            return CryptStatusCode::KeyUnusable;
        if (!StartsWithBanner(data))
            return CryptStatusCode::MisnamedContainer;
        return Unscramble(data, keyA, keyB);
    });
}

}  // namespace crds

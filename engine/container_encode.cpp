// Scrambling: the whole content is compressed in place with the HE3 coder, a random
// check block is drawn, and the header (check block, extension, 0), the compressed
// data and the trailer (the check block's last two bytes) are enciphered as one
// stream behind the plain banner. The container is written over the destination in
// its four pieces, so the content is never copied whole.

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "engine/codepage.h"
#include "engine/engine.h"
#include "engine/he3.h"
#include "platform/runtime_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

// Room for the HE3 stored form's identification string, so that growing the content
// by it needs no second buffer.
constexpr std::size_t kHe3StoredOverhead = 4;

constexpr std::size_t kWhiteningPasses = 16;
constexpr std::size_t kWhiteningKeySize = 16;

std::span<const std::uint8_t> BannerBytes() {
    return {reinterpret_cast<const std::uint8_t*>(kBannerText.data()), kBannerText.size()};
}

}  // namespace

std::vector<std::uint8_t> Engine::MakeCheckBlock() {
    random_->Reseed();
    // Whole part of r x range, with r held inside [0, 1) whatever the source gives.
    const auto draw = [this](double range) {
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
        if (pass % 3 != 0)
            cipher_.EncryptBuffer(block.data() + 1, n - 1);
        else
            cipher_.DecryptBuffer(block.data() + 1, n - 1);
    }
    return block;
}

bool Engine::Scramble(Container& container, std::u16string_view extension, std::u16string_view keyA,
                      std::u16string_view keyB) {
    std::vector<std::uint8_t>& data = container.data;
    if (data.size() > kMaxContentSize)
        throw RuntimeError(ErrorNumber::FileTooLarge, "File too large");
    CryptProgress = 0;
    HuffmanEncode(data, static_cast<std::int32_t>(data.size()), *this);
    if (CryptCancel)
        return false;

    const std::vector<std::uint8_t> block = MakeCheckBlock();
    const std::size_t n = block.size();
    container.trailer = {block[n - 2], block[n - 1]};
    const std::vector<std::uint8_t> extensionBytes = ToAnsi(extension);
    container.header.clear();
    container.header.reserve(n + extensionBytes.size() + 1);
    container.header.insert(container.header.end(), block.begin(), block.end());
    container.header.insert(container.header.end(), extensionBytes.begin(), extensionBytes.end());
    container.header.push_back(0);

    // The real key schedule comes after the check block, whose whitening re-keys.
    cipher_.InitKeystream(keyA, keyB);
    cipher_.EncryptBuffer(container.header.data(), container.header.size());

    // Whole runs between checkpoints go through the buffer form; the checkpoint after
    // byte j runs whenever j is a multiple of the interval, byte 0 included.
    const std::size_t size = data.size();
    const std::size_t last = size - 1;
    for (std::size_t pos = 0; pos < size;) {
        const std::size_t checkpoint =
            (pos + kCheckpointInterval - 1) / kCheckpointInterval * kCheckpointInterval;
        const std::size_t end = std::min(checkpoint, last);
        cipher_.EncryptBuffer(data.data() + pos, end - pos + 1);
        pos = end + 1;
        if (end == checkpoint && CipherCheckpoint(checkpoint, last, 44.0, 56.0))
            break;
    }
    if (CryptCancel)
        return false;
    cipher_.EncryptBuffer(container.trailer.data(), container.trailer.size());
    return true;
}

fs::path Engine::EncryptFile(const fs::path& source, const fs::path& destination,
                             std::u16string_view keyA, std::u16string_view keyB) {
    CryptCancel = false;
    if (files_->Inspect(source).size >= overlap_.threshold) {
        if (auto result = EncryptFileOverlapped(source, destination, keyA, keyB))
            return *result;
        // Without a second thread the same work runs on this one.
    }
    try {
        Container container;
        {
            const BusyPointer busy(*this);
            const auto file = files_->OpenRead(source);
            container.data = ReadWhole(*file, source, kMaxContentSize, kHe3StoredOverhead);
            file->Close();
        }
        if (!Scramble(container, ExtensionOf(source), keyA, keyB)) {
            CryptStatus = CryptStatusCode::EncodeCancelled;
            return source;
        }
        {
            const BusyPointer busy(*this);
            const std::array<std::span<const std::uint8_t>, 4> pieces = {
                BannerBytes(), container.header, container.data, container.trailer};
            WriteInPlace(*files_, destination, pieces);
        }
        return destination;
    } catch (...) {
        RecordCaughtError(CryptStatusCode::EncodeFileError, &source);
    }
    return source;
}

void Engine::ScrambleOpenFile(OpenFile& file, const fs::path& shown, std::u16string_view keyA,
                              std::u16string_view keyB) {
    CryptStatus = CryptStatusCode::Success;
    CryptMessage.clear();
    CryptErrorText.clear();
    CryptErrorNumber = ErrorNumber{};
    CryptCancel = false;
    try {
        if (!KeyUsable(keyA)) {
            CryptStatus = CryptStatusCode::KeyUnusable;
        } else if (file.Size() < 1) {
            CryptStatus = CryptStatusCode::EmptyFile;
        } else if (file.Size() >= overlap_.threshold &&
                   ScrambleOpenFileOverlapped(file, shown, keyA, keyB)) {
            // done on two threads
        } else {
            Container container;
            {
                const BusyPointer busy(*this);
                container.data = ReadWhole(file, shown, kMaxContentSize, kHe3StoredOverhead);
            }
            if (!Scramble(container, ExtensionOf(shown), keyA, keyB)) {
                CryptStatus = CryptStatusCode::EncodeCancelled;
            } else {
                const BusyPointer busy(*this);
                const std::array<std::span<const std::uint8_t>, 4> pieces = {
                    BannerBytes(), container.header, container.data, container.trailer};
                WriteInPlace(file, pieces);
            }
        }
    } catch (...) {
        RecordCaughtError(CryptStatusCode::EncodeFileError, &shown);
    }
    SetStatusMessage();
}

CryptStatusCode Engine::ScrambleBytes(std::vector<std::uint8_t>& data,
                                      std::u16string_view extension, std::u16string_view keyA,
                                      std::u16string_view keyB) {
    CryptStatus = CryptStatusCode::Success;
    CryptMessage.clear();
    CryptErrorText.clear();
    CryptErrorNumber = ErrorNumber{};
    CryptCancel = false;
    if (!KeyUsable(keyA)) {
        CryptStatus = CryptStatusCode::KeyUnusable;
    } else if (data.empty()) {
        CryptStatus = CryptStatusCode::EmptyFile;
    } else {
        try {
            Container container;
            container.data = std::move(data);
            data.clear();
            if (!Scramble(container, extension, keyA, keyB)) {
                CryptStatus = CryptStatusCode::EncodeCancelled;
            } else {
                const auto banner = BannerBytes();
                data.reserve(banner.size() + container.header.size() + container.data.size() +
                             kTrailerSize);
                data.assign(banner.begin(), banner.end());
                data.insert(data.end(), container.header.begin(), container.header.end());
                data.insert(data.end(), container.data.begin(), container.data.end());
                data.insert(data.end(), container.trailer.begin(), container.trailer.end());
            }
        } catch (...) {
            RecordCaughtError(CryptStatusCode::EncodeFileError);
        }
    }
    SetStatusMessage();
    return CryptStatus;
}

}  // namespace crds

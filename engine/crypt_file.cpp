// CryptFile: the engine's file entry. It checks key A and the source, then lets the
// file's first bytes decide the direction: a file that begins with the banner is
// unscrambled, any other file is scrambled. Every outcome is a status and a message.

#include <algorithm>
#include <array>
#include <exception>
#include <new>

#include "engine/codepage.h"
#include "engine/engine.h"
#include "platform/runtime_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

std::u16string PathUtf16(const fs::path& path) {
    const std::u8string text = path.u8string();
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

// Lower case for the letters the ANSI code page can hold; anything else it cannot
// represent becomes '?' when the extension is converted, whatever its case.
char16_t LowerChar(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7))
        return static_cast<char16_t>(c + 0x20);
    switch (c) {
        case 0x0152:  // OE ligature
        case 0x0160:  // S caron
        case 0x017D:  // Z caron
            return static_cast<char16_t>(c + 1);
        case 0x0178:  // Y diaeresis
            return 0x00FF;
        default:
            return c;
    }
}

char16_t UpperAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
}

}  // namespace

Engine::Engine() : Engine(EngineHost{}) {}

Engine::Engine(EngineHost hostCallbacks)
    : files_(RealFileLayer()), random_(std::make_unique<ClockRandomSource>()) {
    host = std::move(hostCallbacks);
}

void Engine::SetFileLayer(std::shared_ptr<FileLayer> files) {
    files_ = files ? std::move(files) : RealFileLayer();
}

void Engine::SetRandomSource(std::unique_ptr<RandomSource> random) {
    random_ = random ? std::move(random) : std::make_unique<ClockRandomSource>();
}

fs::path Engine::CryptFile(const fs::path& source, const fs::path& destination,
                           std::u16string_view keyA, std::u16string_view keyB) {
    return Run(source, destination, keyA, keyB, Direction::ByContent);
}

fs::path Engine::ScrambleFile(const fs::path& source, const fs::path& destination,
                              std::u16string_view keyA, std::u16string_view keyB) {
    return Run(source, destination, keyA, keyB, Direction::AlwaysScramble);
}

fs::path Engine::Run(const fs::path& source, const fs::path& destination, std::u16string_view keyA,
                     std::u16string_view keyB, Direction direction) {
    CryptStatus = CryptStatusCode::Success;
    CryptMessage.clear();
    CryptErrorText.clear();
    CryptErrorNumber = ErrorNumber{};
    fs::path result;
    try {
        if (!KeyUsable(keyA)) {
            CryptStatus = CryptStatusCode::KeyUnusable;
        } else if (!SourceExists(source)) {
            CryptStatus = CryptStatusCode::SourceNotFound;
        } else if (const EntryInfo info = files_->Inspect(source);
                   info.kind != EntryKind::Regular) {
            // Only the listed file itself is ever read or written: a link, folder or
            // special file stops here, before anything is opened through it.
            CryptStatus = CryptStatusCode::EncodeFileError;
            CryptErrorText = DescribeNotRegular(info.kind, source);
            CryptErrorNumber = ErrorNumber::PathFileAccess;
        } else if (info.size < 1) {
            CryptStatus = CryptStatusCode::EmptyFile;
        } else {
            const SourceFormat format =
                direction == Direction::AlwaysScramble ? kPlainFile : DetectFormat(source);
            switch (format) {
                case kPlainFile:
                    result = EncryptFile(source, destination, keyA, keyB);
                    break;
                case kContainerFile:
                    result = DecryptFile(source, destination, keyA, keyB);
                    break;
                case kMisnamedFile:
                    CryptStatus = CryptStatusCode::MisnamedContainer;
                    break;
            }
        }
    } catch (...) {
        RecordCaughtError(CryptStatusCode::EncodeFileError);
    }
    SetStatusMessage();
    if (CryptStatus != CryptStatusCode::Success)
        result = source;
    return result;
}

bool Engine::KeyUsable(std::u16string_view key) {
    if (key.size() < 5)
        return false;
    for (std::size_t period = 1; period <= key.size() / 2; ++period) {
        const std::u16string_view first = key.substr(0, period);
        bool repeats = true;
        // A shorter last piece never equals, so only whole copies are refused.
        for (std::size_t start = period; start < key.size() && repeats; start += period)
            repeats = key.substr(start, period) == first;
        if (repeats)
            return false;
    }
    return true;
}

bool Engine::SourceExists(const fs::path& path) {
    // The path itself, never a link's target: a link exists even when it dangles.
    return files_->Inspect(path).kind != EntryKind::Missing;
}

SourceFormat Engine::DetectFormat(const fs::path& path) {
    std::array<std::uint8_t, kBannerSize> head{};
    try {
        ReadPrefix(*files_, path, head.data(), head.size());
    } catch (...) {
        // An unreadable file reads as zeros: it then has no banner.
    }
    if (std::equal(head.begin(), head.end(), kBannerText.begin(), kBannerText.end(),
                   [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); })) {
        return kContainerFile;
    }
    const std::u16string text = PathUtf16(path);
    if (text.size() >= 4) {
        std::u16string tail = text.substr(text.size() - 4);
        std::transform(tail.begin(), tail.end(), tail.begin(), UpperAscii);
        if (tail == u".ZID")
            return kMisnamedFile;
    }
    return kPlainFile;
}

std::u16string Engine::ExtensionOf(const fs::path& path) {
    const std::u16string text = PathUtf16(path);
    const std::size_t dot = text.rfind(u'.');
    if (dot == std::u16string::npos || dot + 1 == text.size())
        return {};
    std::u16string extension = text.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), LowerChar);
    return extension;
}

void Engine::SetStatusMessage() {
    switch (CryptStatus) {
        case CryptStatusCode::Success:
            CryptMessage.clear();
            break;
        case CryptStatusCode::NoText:
            CryptMessage = "Cannot continue without text (Error 1)";
            break;
        case CryptStatusCode::NoKey:
            CryptMessage = "Cannot continue without key (Error 2)";
            break;
        case CryptStatusCode::KeyUnusable:
            CryptMessage = "Key too small/repeating (Error 3)";
            break;
        case CryptStatusCode::SourceNotFound:
            CryptMessage = "Source file not found (Error 4)";
            break;
        case CryptStatusCode::ChecksumError:
            CryptMessage = "Compression checksum error (Error 5)";
            break;
        case CryptStatusCode::EmptyFile:
            CryptMessage = "Cannot process empty file (Error 6)";
            break;
        case CryptStatusCode::VersionUnknown:
            CryptMessage = "Crypto version unknown/contains errors (Error 10)";
            break;
        case CryptStatusCode::EncodeCancelled:
            CryptMessage = "Encoding has been aborted by user";
            break;
        case CryptStatusCode::EncodeFileError:
            CryptMessage = "File error: " + CryptErrorText + " (Error 12)";
            break;
        case CryptStatusCode::MisnamedContainer:
            CryptMessage = "Crypto file version unknown/contains errors (Error 20)";
            break;
        case CryptStatusCode::DecodeCancelled:
            CryptMessage = "Decoding has been aborted by user";
            break;
        case CryptStatusCode::DecodeFileError:
            CryptMessage = "File error: " + CryptErrorText + " (Error 22)";
            break;
        case CryptStatusCode::DecodeFailed:
            CryptMessage = "Failed decoding the file (Error 23)";
            break;
        case CryptStatusCode::HeaderIncomplete:
            CryptMessage = "Crypto header or footer format incomplete/contains errors (Error 30)";
            break;
        case CryptStatusCode::TextDecodeFailed:
            CryptMessage = "Failed decoding the text (Error 33)";
            break;
    }
    // No default: -Wswitch names a code added without its message. A value outside the
    // enumeration (set by a host) leaves the last message as it was.
}

bool Engine::CipherCheckpoint(std::size_t index, std::size_t last, double scale, double offset) {
    if (last == 0) {
        // A pass of one byte has no progress to compute; it still pumps and listens.
        PumpEvents();
        return CryptCancel;
    }
    return CheckpointCancelled(static_cast<double>(index) / static_cast<double>(last) * scale +
                               offset);
}

void Engine::RecordCaughtError(CryptStatusCode status, const fs::path* path) {
    CryptStatus = status;
    CryptErrorNumber = ErrorNumber::PathFileAccess;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        CryptErrorNumber = ErrorNumber::OutOfMemory;
        CryptErrorText = path ? DescribeFileError(kOutOfMemoryText, *path) : kOutOfMemoryText;
    } catch (const RuntimeError& error) {
        CryptErrorNumber = error.number();
        CryptErrorText = error.what();
    } catch (const std::exception& error) {
        CryptErrorText = error.what();
    } catch (...) {
        CryptErrorText = path ? DescribeFileError("Unexpected error", *path) : "Unexpected error";
    }
}

}  // namespace crds

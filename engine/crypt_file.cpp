// CryptFile: the engine's file entry. It checks key A and the source, then lets the
// file's first bytes decide the direction: a file that begins with the banner is
// unscrambled, any other file is scrambled. Every outcome is a status and a message.

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <optional>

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

// Called from a catch block: sets `status` and describes the exception in flight in
// CryptErrorText, naming `path` where the exception itself does not.
void RecordCaughtError(CryptResult& result, CryptStatusCode status, const fs::path* path) {
    result.CryptStatus = status;
    result.CryptErrorNumber = ErrorNumber::PathFileAccess;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        result.CryptErrorNumber = ErrorNumber::OutOfMemory;
        result.CryptErrorText =
            path ? DescribeFileError(kOutOfMemoryText, *path) : kOutOfMemoryText;
    } catch (const RuntimeError& error) {
        result.CryptErrorNumber = error.number();
        result.CryptErrorText = error.what();
    } catch (const std::exception& error) {
        result.CryptErrorText = error.what();
    } catch (...) {
        result.CryptErrorText =
            path ? DescribeFileError("Unexpected error", *path) : "Unexpected error";
    }
}

}  // namespace

Engine::Engine()
    : ownControl_(std::make_unique<CryptControl>()),
      control_(ownControl_.get()),
      files_(RealFileLayer()),
      random_(std::make_unique<ClockRandomSource>()) {}

Engine::Engine(CryptControl& control)
    : control_(&control), files_(RealFileLayer()), random_(std::make_unique<ClockRandomSource>()) {}

void Engine::SetFileLayer(std::shared_ptr<FileLayer> files) {
    files_ = files ? std::move(files) : RealFileLayer();
}

void Engine::SetRandomSource(std::unique_ptr<RandomSource> random) {
    random_ = random ? std::move(random) : std::make_unique<ClockRandomSource>();
}

CryptResult Engine::CryptFile(const fs::path& source, const fs::path& destination,
                              std::u16string_view keyA, std::u16string_view keyB) {
    return Run(source, destination, keyA, keyB, Direction::ByContent);
}

CryptResult Engine::ScrambleFile(const fs::path& source, const fs::path& destination,
                                 std::u16string_view keyA, std::u16string_view keyB) {
    return Run(source, destination, keyA, keyB, Direction::AlwaysScramble);
}

CryptResult Engine::Run(const fs::path& source, const fs::path& destination,
                        std::u16string_view keyA, std::u16string_view keyB, Direction direction) {
    // The scrambling and unscrambling steps are operations of their own, with their own
    // boundary; their result is the whole result.
    std::optional<CryptResult> done;
    CryptResult result = Guarded(CryptStatusCode::EncodeFileError, nullptr, [&] {
        if (!KeyUsable(keyA))
            return CryptStatusCode::KeyUnusable;
        if (!SourceExists(source))
            return CryptStatusCode::SourceNotFound;
        const EntryInfo info = files_->Inspect(source);
        if (info.kind != EntryKind::Regular) {
            // Only the listed file itself is ever read or written: a link, folder or
            // special file stops here, before anything is opened through it.
            throw RuntimeError(ErrorNumber::PathFileAccess, DescribeNotRegular(info.kind, source));
        }
        if (info.size < 1)
            return CryptStatusCode::EmptyFile;
        const SourceFormat format =
            direction == Direction::AlwaysScramble ? kPlainFile : DetectFormat(source);
        switch (format) {
            case kPlainFile:
                done = EncryptFile(source, destination, keyA, keyB);
                return done->CryptStatus;
            case kContainerFile:
                done = DecryptFile(source, destination, keyA, keyB);
                return done->CryptStatus;
            case kMisnamedFile:
                break;
        }
        return CryptStatusCode::MisnamedContainer;
    });
    if (done)
        result = std::move(*done);
    result.output = result.Succeeded() ? destination : source;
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

bool Engine::CipherCheckpoint(std::size_t index, std::size_t last, double scale, double offset) {
    if (last == 0) {
        // A pass of one byte has no progress to compute; it still pumps and listens.
        control_->PumpEvents();
        return control_->Cancelled();
    }
    return control_->CheckpointCancelled(
        static_cast<double>(index) / static_cast<double>(last) * scale + offset);
}

CryptResult Engine::Guarded(CryptStatusCode failure, const fs::path* shown,
                            const std::function<CryptStatusCode()>& steps) {
    control_->Begin();
    CryptResult result;
    try {
        result.CryptStatus = steps();
    } catch (...) {
        RecordCaughtError(result, failure, shown);
    }
    result.CryptMessage = StatusMessage(result.CryptStatus, result.CryptErrorText);
    return result;
}

}  // namespace crds

// The engine's file layer on Windows, on real files: what other programs may do while the
// engine holds a file, files that others hold, read-only files, flushing before success,
// names outside the ANSI code page, paths beyond the classic length limit, and links.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/forwarding_layer.h"
#include "common/temp_folder.h"
#include "common/windows_files.h"
#include "common/wine.h"
#include "engine/codepage.h"
#include "engine/container_format.h"
#include "engine/engine.h"
#include "engine/keys.h"
#include "engine/support/container_fixture.h"
#include "platform/file_io.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::FileEvent;
using test::OtherHandle;
using test::ReadWhole;
using test::TempFolder;
using test::WriteWhole;

const std::string kContent = "The quarterly figures, not for anyone else's eyes.\r\n";

bool IsContainer(const std::string& content) {
    return content.compare(0, kBannerText.size(), kBannerText) == 0;
}

fs::path Utf8Path(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

// What another program may do to the file at the moment the engine holds it open; each
// try allows everything itself, so only the engine's own sharing decides.
struct OthersMay {
    bool read = false;
    bool write = false;
    bool remove = false;

    static OthersMay Probe(const fs::path& path) {
        constexpr DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        OthersMay may;
        may.read = OtherHandle(path, GENERIC_READ, kAll).open();
        may.write = OtherHandle(path, GENERIC_WRITE, kAll).open();
        may.remove = OtherHandle(path, DELETE, kAll).open();
        return may;
    }
    std::string Describe() const {
        return std::string("read ") + (read ? "yes" : "no") + ", write " + (write ? "yes" : "no") +
               ", delete " + (remove ? "yes" : "no");
    }
};

// The real layer, probing what others may do while the engine reads and while it writes.
class ProbingFileLayer final : public test::ForwardingLayer {
public:
    std::vector<std::string> whileReading;
    std::vector<std::string> whileWriting;

    std::unique_ptr<OpenFile> OpenRead(const fs::path& path) override {
        auto file = ForwardingLayer::OpenRead(path);
        whileReading.push_back(OthersMay::Probe(path).Describe());
        return file;
    }
    std::unique_ptr<OpenFile> OpenWrite(const fs::path& path) override {
        auto file = ForwardingLayer::OpenWrite(path);
        whileWriting.push_back(OthersMay::Probe(path).Describe());
        return file;
    }
};

TEST(WindowsFileIo, OthersMayReadButNeitherWriteNorDeleteWhileTheEngineHoldsTheFile) {
    TempFolder folder;
    const fs::path file = folder.file("figures.txt", kContent);
    Engine engine;
    CryptResult result;
    auto layer = std::make_shared<ProbingFileLayer>();
    engine.SetFileLayer(layer);

    result = engine.CryptFile(file, file, kKeyA, kKeyB);

    ASSERT_EQ(StatusNumber(result.CryptStatus), StatusNumber(CryptStatusCode::Success))
        << result.CryptMessage;
    ASSERT_FALSE(layer->whileReading.empty());
    ASSERT_FALSE(layer->whileWriting.empty());
    for (const auto& may : layer->whileReading)
        EXPECT_EQ(may, "read yes, write no, delete no");
    for (const auto& may : layer->whileWriting)
        EXPECT_EQ(may, "read yes, write no, delete no");
}

// A file that another program has open: the engine rewrites it only when that program
// lets others write; otherwise it reports the file as in use and leaves it as it was.
TEST(WindowsFileIo, AFileHeldByAnotherProgramIsRewrittenOnlyWhenItAllowsWriting) {
    struct Case {
        const char* holder;
        DWORD access;
        DWORD share;
        bool rewritten;
    };
    const Case cases[] = {
        {"reader that shares reading only", GENERIC_READ, FILE_SHARE_READ, false},
        {"writer that shares reading", GENERIC_WRITE, FILE_SHARE_READ, false},
        {"exclusive reader", GENERIC_READ, 0, false},
        {"reader that lets others write", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        TempFolder folder;
        const fs::path file = folder.file("held.txt", kContent);
        Engine engine;
        CryptResult result;
        {
            const OtherHandle holder(file, c.access, c.share);
            ASSERT_TRUE(holder.open()) << holder.error();
            result = engine.CryptFile(file, file, kKeyA, kKeyB);
        }
        if (c.rewritten) {
            EXPECT_EQ(StatusNumber(result.CryptStatus), StatusNumber(CryptStatusCode::Success))
                << result.CryptMessage;
            EXPECT_TRUE(IsContainer(ReadWhole(file)));
        } else {
            EXPECT_EQ(StatusNumber(result.CryptStatus),
                      StatusNumber(CryptStatusCode::EncodeFileError));
            EXPECT_NE(result.CryptErrorText.find("Permission denied"), std::string::npos)
                << result.CryptErrorText;
            EXPECT_NE(result.CryptErrorText.find(file.string()), std::string::npos)
                << result.CryptErrorText;
            EXPECT_EQ(ReadWhole(file), kContent);
        }
    }
}

TEST(WindowsFileIo, AReadOnlyFileIsRefusedAndLeftAsItWas) {
    CRDS_SKIP_UNDER_WINE(
        "Wine opens a read-only file for writing when its Unix user may write it (root may)");
    TempFolder folder;
    const fs::path file = folder.file("locked.txt", kContent);
    ASSERT_TRUE(test::SetAttributesOf(file, FILE_ATTRIBUTE_READONLY));
    Engine engine;
    CryptResult result;

    result = engine.CryptFile(file, file, kKeyA, kKeyB);

    EXPECT_EQ(StatusNumber(result.CryptStatus), StatusNumber(CryptStatusCode::EncodeFileError));
    EXPECT_NE(result.CryptErrorText.find("Permission denied: " + file.string()), std::string::npos)
        << result.CryptErrorText;
    EXPECT_EQ(ReadWhole(file), kContent);
}

// Hidden and system files open like any other: only creating or truncating one would
// have to match those attributes, and the engine does neither.
TEST(WindowsFileIo, HiddenAndSystemFilesAreRewrittenAndKeepTheirAttributes) {
    TempFolder folder;
    const fs::path file = folder.file("desktop.ini", kContent);
    const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    ASSERT_TRUE(test::SetAttributesOf(file, attributes));
    Engine engine;
    CryptResult result;

    result = engine.CryptFile(file, file, kKeyA, kKeyB);

    EXPECT_EQ(StatusNumber(result.CryptStatus), StatusNumber(CryptStatusCode::Success))
        << result.CryptMessage;
    EXPECT_TRUE(IsContainer(ReadWhole(file)));
    EXPECT_EQ(test::AttributesOf(file) & attributes, attributes);
}

// Success is reported only after the system flushed the rewritten file: the flush comes
// after the last write and the cut, before the close, on the system's own handle.
TEST(WindowsFileIo, TheRewriteIsFlushedBeforeSuccess) {
    TempFolder folder;
    // Long enough that the container is shorter, so the old tail is overwritten and cut.
    std::string content;
    for (int i = 0; content.size() < 20000; ++i)
        content += "line " + std::to_string(i % 7) + " of the same few lines\r\n";
    const fs::path file = folder.file("long.txt", content);
    Engine engine;
    CryptResult result;
    auto layer = std::make_shared<test::RecordingFileLayer>();
    engine.SetFileLayer(layer);

    result = engine.CryptFile(file, file, kKeyA, kKeyB);

    ASSERT_EQ(StatusNumber(result.CryptStatus), StatusNumber(CryptStatusCode::Success))
        << result.CryptMessage;
    const auto& events = layer->events;
    std::size_t lastChange = 0;
    std::size_t flush = 0;
    std::size_t close = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind == FileEvent::Write || events[i].kind == FileEvent::Truncate)
            lastChange = i;
        if (events[i].kind == FileEvent::Flush)
            flush = i;
        if (events[i].kind == FileEvent::Close && events[i].path == file)
            close = i;
    }
    EXPECT_EQ(layer->Count(FileEvent::Truncate), 1u);
    EXPECT_GT(flush, lastChange);
    EXPECT_GT(close, flush);
    EXPECT_TRUE(IsContainer(ReadWhole(file)));
}

// The flush is the system's: on a handle that may not write, FlushFileBuffers refuses,
// and the layer says so instead of passing over it.
TEST(WindowsFileIo, AFlushTheSystemRefusesIsReported) {
    TempFolder folder;
    const fs::path file = folder.file("a.txt", kContent);
    auto reader = RealFileLayer()->OpenRead(file);

    try {
        reader->Flush();
        FAIL() << "a flush of a read-only handle went through";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), ErrorNumber::PermissionDenied);
        EXPECT_EQ(error.description(), "Permission denied: " + file.string());
    }
}

// Names outside Windows-1252 reach the system whole (no '?' in their place), both ways,
// and an error names the file in UTF-8.
TEST(WindowsFileIo, NamesOutsideTheAnsiCodePageAreScrambledAndUnscrambled) {
    TempFolder folder;
    const fs::path file = folder.path() / Utf8Path("Отчёт 季度 \xF0\x9F\x93\x84 ż.txt");
    ASSERT_TRUE(WriteWhole(file, kContent));
    Engine engine;
    CryptResult result;

    result = engine.CryptFile(file, file, kKeyA, kKeyB);
    ASSERT_EQ(StatusNumber(result.CryptStatus), StatusNumber(CryptStatusCode::Success))
        << result.CryptMessage;
    EXPECT_TRUE(IsContainer(ReadWhole(file)));
    result = engine.CryptFile(file, file, kKeyA, kKeyB);
    ASSERT_EQ(StatusNumber(result.CryptStatus), StatusNumber(CryptStatusCode::Success))
        << result.CryptMessage;
    EXPECT_EQ(ReadWhole(file), kContent);

    const OtherHandle holder(file, GENERIC_READ, 0);
    result = engine.CryptFile(file, file, kKeyA, kKeyB);
    EXPECT_EQ(StatusNumber(result.CryptStatus), StatusNumber(CryptStatusCode::EncodeFileError));
    EXPECT_NE(result.CryptErrorText.find("Отчёт 季度 \xF0\x9F\x93\x84 ż.txt"), std::string::npos)
        << result.CryptErrorText;
}

// A file whose plain path is longer than the classic limit: the layer turns the path into
// the extended form itself, the caller does not have to.
TEST(WindowsFileIo, PathsBeyondTheClassicLimitAreScrambledAndUnscrambled) {
    TempFolder folder;
    const fs::path deep = test::DeepFolder(folder.path(), test::kClassicPathLimit);
    const fs::path file = deep / (std::string(40, 'n') + ".txt");
    ASSERT_GT(file.native().size(), test::kClassicPathLimit);
    ASSERT_TRUE(WriteWhole(file, kContent));
    Engine engine;
    CryptResult result;

    EXPECT_EQ(engine.Files().Inspect(file).kind, EntryKind::Regular);
    EXPECT_EQ(engine.Files().Inspect(file).size, kContent.size());
    result = engine.CryptFile(file, file, kKeyA, kKeyB);
    ASSERT_EQ(StatusNumber(result.CryptStatus), StatusNumber(CryptStatusCode::Success))
        << result.CryptMessage;
    EXPECT_TRUE(IsContainer(ReadWhole(file)));
    result = engine.CryptFile(file, file, kKeyA, kKeyB);
    ASSERT_EQ(StatusNumber(result.CryptStatus), StatusNumber(CryptStatusCode::Success))
        << result.CryptMessage;
    EXPECT_EQ(ReadWhole(file), kContent);
}

TEST(WindowsFileIo, AFolderIsRefusedBeforeAnythingIsRead) {
    TempFolder folder;
    const fs::path sub = folder.folder("sub");
    Engine engine;
    CryptResult result;

    EXPECT_EQ(engine.Files().Inspect(sub).kind, EntryKind::Directory);
    result = engine.CryptFile(sub, sub, kKeyA, kKeyB);

    EXPECT_EQ(StatusNumber(result.CryptStatus), StatusNumber(CryptStatusCode::EncodeFileError));
    EXPECT_NE(result.CryptErrorText.find("Not a regular file (folder)"), std::string::npos)
        << result.CryptErrorText;
}

// A junction or a symbolic link is refused as itself; its target is never opened.
void ExpectRefusedAsLink(const fs::path& link) {
    Engine engine;
    CryptResult result;
    EXPECT_EQ(engine.Files().Inspect(link).kind, EntryKind::Symlink);
    result = engine.CryptFile(link, link, kKeyA, kKeyB);
    EXPECT_EQ(StatusNumber(result.CryptStatus), StatusNumber(CryptStatusCode::EncodeFileError));
    EXPECT_NE(result.CryptErrorText.find("Not a regular file (symbolic link)"), std::string::npos)
        << result.CryptErrorText;
}

TEST(WindowsFileIo, AJunctionIsRefusedAndItsTargetLeftAlone) {
    CRDS_SKIP_UNDER_WINE("Wine cannot make junctions that programs see as such");
    TempFolder folder;
    const fs::path inside = folder.file("target/inner.txt", kContent);
    const fs::path junction = folder.path() / "junction";
    ASSERT_TRUE(test::MakeJunction(junction, folder.path() / "target"));

    ExpectRefusedAsLink(junction);
    EXPECT_EQ(ReadWhole(inside), kContent);
}

TEST(WindowsFileIo, ASymbolicLinkIsRefusedAndItsTargetLeftAlone) {
    CRDS_SKIP_UNDER_WINE("Wine cannot make symbolic links that programs see as such");
    TempFolder folder;
    const fs::path target = folder.file("target.txt", kContent);
    const fs::path link = folder.path() / "link.txt";
    if (!test::MakeSymbolicLink(link, target, false))
        GTEST_SKIP() << "making a symbolic link needs the privilege or developer mode";

    ExpectRefusedAsLink(link);
    EXPECT_EQ(ReadWhole(target), kContent);
}

}  // namespace
}  // namespace crds

// CryptFile over real files: round trips, every status the container can set, the
// validation order on damaged containers, progress, cancelling and the busy pointer,
// the always-scrambling entry and the in-memory entries.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/codepage.h"
#include "engine/engine.h"
#include "engine/he3.h"
#include "engine/keys.h"
#include "engine/recovery_copy.h"
#include "support/container_fixture.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// The banner as a byte vector. Every container the engine writes starts with these bytes
// unenciphered, so tests compare prefixes against it and wrap hand-made containers in it.
const Bytes kBanner(kBannerText.begin(), kBannerText.end());

// A container made by hand around any payload, to reach the statuses that a
// container written by the engine never gives.
Bytes HandMadeContainer(const Bytes& payload, std::string_view extension = "",
                        bool trailerMatches = true, std::size_t n = 32) {
    // Layout before enciphering: n check-block bytes, the extension, a zero byte, the payload,
    // then two trailer bytes. With n = 32 the block is 32, 101, 102 … 131, so the trailer is 130,
    // 131.
    Bytes plain(n);
    for (std::size_t i = 0; i < n; ++i)
        plain[i] = static_cast<std::uint8_t>(i == 0 ? n : 100 + i);
    // Taken before the extension is appended, so the trailer repeats the check block's last two
    // bytes and not anything that follows them.
    const std::uint8_t t1 = plain[n - 2], t2 = plain[n - 1];
    plain.insert(plain.end(), extension.begin(), extension.end());
    // The zero byte ends the extension. A file cut before it is the "ends inside the extension"
    // case below.
    plain.push_back(0);
    plain.insert(plain.end(), payload.begin(), payload.end());
    plain.push_back(t1);
    // When the trailer should not match, only the second byte is flipped with 0x55. Everything
    // before it still deciphers, so the trailer comparison is the one check that fails.
    plain.push_back(static_cast<std::uint8_t>(trailerMatches ? t2 : t2 ^ 0x55));
    // A fresh keystream enciphers check block, extension, payload and trailer in one pass, while
    // the banner stays plain. Tests later decipher the byte right after the banner on their own to
    // read n back.
    Cipher cipher;
    cipher.InitKeystream(kKeyA, kKeyB);
    cipher.EncryptBuffer(plain.data(), plain.size());
    Bytes container = kBanner;
    container.insert(container.end(), plain.begin(), plain.end());
    return container;
}

// Takes the first `size` bytes. There is no bound check, so `size` must not exceed `bytes.size()`.
Bytes Prefix(const Bytes& bytes, std::size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// Takes its argument by value and encodes the copy in place, so the caller's bytes stay unchanged.
// The fresh CryptControl keeps the fixture's pump and cancel hooks out of the encoding.
Bytes He3Of(Bytes content) {
    CryptControl control;
    HuffmanEncode(content, static_cast<std::int32_t>(content.size()), control);
    return content;
}

// `control` is declared before `engine`, so it is built first and can be handed to the engine.
// Tests drive and watch the engine only through it: they set pumpEvents, cancel and
// setBusyPointer, and read progress.
class ContainerTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    CryptControl control;
    Engine engine{control};

    fs::path Write(const std::string& name, const Bytes& bytes) {
        const auto path = folder / name;
        test::WriteBytes(path, bytes);
        return path;
    }
    // Runs CryptFile in place and returns "status|message".
    std::string Crypt(const fs::path& path, std::u16string_view keyA = kKeyA,
                      std::u16string_view keyB = kKeyB) {
        // Source and destination are the same path. CryptFile picks scrambling or unscrambling
        // from the file itself, so two calls in a row make a round trip.
        return test::Outcome(engine.CryptFile(path, path, keyA, keyB));
    }
};

// --- round trips -------------------------------------------------------------------

TEST_F(ContainerTest, RoundTripGivesEveryContentBackByteForByte) {
    // Sizes straddle the 5000-byte cipher checkpoint and powers of two. 1 << 20 | 7 is 1048583
    // bytes and 3 << 20 is 3145728.
    const std::size_t sizes[] = {1,    2,    3,     63,    64,          4999,
                                 5000, 5001, 10001, 65536, 1 << 20 | 7, 3 << 20};
    using Maker = Bytes (*)(std::size_t);
    // A plain function pointer is enough, since the lambdas capture nothing and convert to it.
    const std::pair<const char*, Maker> contents[] = {
        {"zeros", [](std::size_t size) { return Bytes(size, 0); }},
        {"random", [](std::size_t size) { return test::RandomBytes(size, size); }},
        {"text", [](std::size_t size) { return test::TextBytes(size, size); }},
        {"two values",
         [](std::size_t size) {
             Bytes bytes(size);
             for (std::size_t i = 0; i < size; ++i)
                 bytes[i] = (i * 7 % 5) ? 'x' : 'y';
             return bytes;
         }},
        {"ramp",
         [](std::size_t size) {
             Bytes bytes(size);
             for (std::size_t i = 0; i < size; ++i)
                 bytes[i] = static_cast<std::uint8_t>(i);
             return bytes;
         }},
    };
    for (const auto& [name, make] : contents) {
        for (const std::size_t size : sizes) {
            // The megabyte sizes for the two contents that take the coder's two forms.
            const std::string_view kind = name;
            // Above 65536 bytes only random and text content are kept. The other three stop at the
            // small sizes to keep the run short.
            if (size > 65536 && kind != "random" && kind != "text")
                continue;
            SCOPED_TRACE(std::string(name) + " of " + std::to_string(size));
            const Bytes original = make(size);
            const auto path = Write("file.dat", original);
            ASSERT_EQ(Crypt(path), "0|");
            const Bytes container = test::ReadBytes(path);
            // A lower bound on the container size. It adds 66 bytes of framing, a 32-byte check
            // block, the three letters of "dat" and the 5-byte stored block of a single byte.
            ASSERT_GE(container.size(), 66u + 32u + 3u + 5u);
            // The banner is written unenciphered at offset zero.
            EXPECT_TRUE(std::equal(kBanner.begin(), kBanner.end(), container.begin()));
            ASSERT_EQ(Crypt(path), "0|");
            ASSERT_EQ(test::ReadBytes(path), original);
        }
    }
}

TEST_F(ContainerTest, SeparateDestinationLeavesTheSourceAlone) {
    const Bytes original = test::TextBytes(70000, 1);
    const auto source = Write("a.txt", original);
    const auto scrambled = folder / "b.bin";
    const auto restored = folder / "c.txt";
    const CryptResult scrambling = engine.CryptFile(source, scrambled, kKeyA, kKeyB);
    EXPECT_EQ(scrambling.output, scrambled);
    EXPECT_EQ(test::Outcome(scrambling), "0|");
    EXPECT_EQ(test::ReadBytes(source), original);
    const CryptResult restoring = engine.CryptFile(scrambled, restored, kKeyA, kKeyB);
    EXPECT_EQ(restoring.output, restored);
    EXPECT_EQ(test::Outcome(restoring), "0|");
    EXPECT_EQ(test::ReadBytes(restored), original);

    // The destination's folder does not exist, so nothing can be written there.
    const auto nowhere = folder / "no such folder" / "d.txt";
    const CryptResult failing = engine.CryptFile(source, nowhere, kKeyA, kKeyB);
    // On this failure `output` falls back to the source path, and the message names the
    // destination that could not be opened.
    EXPECT_EQ(failing.output, source);
    EXPECT_EQ(test::Outcome(failing),
              "12|File error: Path not found: " + nowhere.string() + " (Error 12)");
}

TEST_F(ContainerTest, InPlaceContainerHasExactlyItsOwnLength) {
    // Text compresses, so the container is shorter than the file it replaces.
    const Bytes original = test::TextBytes(200000, 2);
    const auto path = Write("long.log", original);
    ASSERT_EQ(Crypt(path), "0|");
    const Bytes container = test::ReadBytes(path);
    Cipher cipher;
    cipher.InitKeystream(kKeyA, kKeyB);
    // The check block's first byte holds its own length n. Deciphering that single byte with a
    // fresh keystream yields it, because enciphering starts at this offset.
    const std::size_t n = cipher.DecryptByte(container[63]);
    // Worked sum: 63 banner bytes, n check bytes, "log" plus its zero byte, the HE3 block, and 2
    // trailer bytes. That gives 66 + n + 3 + block. An exact match shows the in-place write cut
    // away the longer old content.
    EXPECT_EQ(container.size(), 66 + n + 3 + He3Of(original).size());
    EXPECT_LT(container.size(), original.size());
    ASSERT_EQ(Crypt(path), "0|");
    EXPECT_EQ(test::ReadBytes(path), original);
}

TEST_F(ContainerTest, KeysOtherThanTheBuiltInOnesRoundTrip) {
    const Bytes original = test::TextBytes(9000, 3);
    const auto path = Write("k", original);
    // A non-ASCII key A and an empty key B are both accepted, and the same pair unscrambles.
    ASSERT_EQ(Crypt(path, u"\u00e9l\u00e8ve-key", u""), "0|");
    ASSERT_EQ(Crypt(path, u"\u00e9l\u00e8ve-key", u""), "0|");
    EXPECT_EQ(test::ReadBytes(path), original);
}

// --- statuses -----------------------------------------------------------------------

TEST_F(ContainerTest, KeyIsTestedBeforeTheFileIsLookedAt) {
    // Each of these keys is refused with status 3 even though the source is missing. That places
    // the key test ahead of the existence check, which would otherwise give status 4.
    for (const std::u16string_view key : {u"", u"abcd", u"aaaaa", u"ababab"}) {
        const auto missing = folder / "missing";
        const CryptResult result = engine.CryptFile(missing, folder / "dest", key, kKeyB);
        EXPECT_EQ(result.output, missing);
        EXPECT_EQ(test::Outcome(result), "3|Key too small/repeating (Error 3)");
    }
    // A five-character key of two copies of a group plus one more is accepted.
    const auto path = Write("x", test::ToBytes("content"));
    // "ababab" above is refused while "ababa" passes, so the repetition rule lies between the two.
    EXPECT_EQ(Crypt(path, u"ababa"), "0|");
}

TEST_F(ContainerTest, MissingAndEmptySourcesAreRefusedAndNothingIsCreated) {
    const auto missing = folder / "missing.txt";
    const CryptResult notFound = engine.CryptFile(missing, folder / "out", kKeyA, kKeyB);
    EXPECT_EQ(notFound.output, missing);
    EXPECT_EQ(test::Outcome(notFound), "4|Source file not found (Error 4)");
    // Neither refusal creates the destination.
    EXPECT_FALSE(fs::exists(folder / "out"));

    const auto empty = Write("empty.txt", {});
    const CryptResult emptied = engine.CryptFile(empty, folder / "out", kKeyA, kKeyB);
    EXPECT_EQ(emptied.output, empty);
    EXPECT_EQ(test::Outcome(emptied), "6|Cannot process empty file (Error 6)");
    EXPECT_FALSE(fs::exists(folder / "out"));
    // The empty source is left at zero bytes.
    EXPECT_EQ(fs::file_size(empty), 0u);
}

TEST_F(ContainerTest, ZidNameWithoutBannerInAnyCaseIsRefusedUntouched) {
    // The name test ignores letter case. Without a banner, any of these spellings gives status 20
    // and the file is left byte for byte as it was.
    for (const char* name : {"a.ZID", "b.zid", "c.zId"}) {
        const Bytes content = test::ToBytes("not a container");
        const auto path = Write(name, content);
        EXPECT_EQ(Crypt(path), "20|Crypto file version unknown/contains errors (Error 20)");
        EXPECT_EQ(test::ReadBytes(path), content);
    }
    // The same name with the banner is unscrambled.
    const auto plain = Write("d.zid.txt", test::ToBytes("plain"));
    ASSERT_EQ(Crypt(plain), "0|");
    // Renaming after scrambling gives a real container the ZID name. It then unscrambles normally,
    // so the name only matters when the banner is absent.
    fs::rename(plain, folder / "d.ZID");
    EXPECT_EQ(Crypt(folder / "d.ZID"), "0|");
    EXPECT_EQ(test::ReadBytes(folder / "d.ZID"), test::ToBytes("plain"));
}

TEST_F(ContainerTest, DamagedContainersGiveTheirStatusAndNothingIsWritten) {
    // Repeated text so the block takes the coded form.
    const Bytes textBlock = He3Of(test::ToBytes("ABC ABC ABC"));
    Bytes badChecksum = He3Of(test::ToBytes("AB"));
    // One bit flipped inside the HE3 block. The container around it stays intact, so only the
    // block's own checksum (status 5) can notice.
    badChecksum[4] ^= 0x01;
    struct Case {
        const char* what;
        Bytes container;
        std::string outcome;
    };
    // Two statuses split the cases. 22 is for a container whose layout runs out or whose payload
    // is not HE3. 23 is for a check block or trailer that does not hold.
    const std::string subscript = "22|File error: Subscript out of range (Error 22)";
    const std::string failed = "23|Failed decoding the file (Error 23)";
    const Case cases[] = {
        {"banner alone", kBanner, failed},
        {"check block does not fit", Prefix(HandMadeContainer(textBlock), 63 + 32), failed},
        {"trailer mismatch", HandMadeContainer(textBlock, "txt", false), failed},
        {"file ends inside the extension",
         Prefix(HandMadeContainer(textBlock, "abcdefgh"), 63 + 32 + 5), subscript},
        {"HE3 checksum mismatch", HandMadeContainer(badChecksum),
         "5|Compression checksum error (Error 5)"},
        {"not an HE3 stream", HandMadeContainer(test::ToBytes("HE1\rxxxxxxxx")),
         "22|File error: " + std::string(kHe3IdentificationText) + " (Error 22)"},
        {"payload of one byte", HandMadeContainer({0x48}), "22|File error: *"},
        {"no payload at all", HandMadeContainer({}), subscript},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Write("damaged", c.container);
        // The recording layer counts opens for writing. A count of zero shows no destination was
        // even opened, not merely left unwritten.
        auto files = std::make_shared<test::RecordingFileLayer>();
        engine.SetFileLayer(files);
        const CryptResult result = engine.CryptFile(path, path, kKeyA, kKeyB);
        EXPECT_EQ(result.output, path);
        // A trailing '*' in the expected outcome asks only for a prefix match, for messages whose
        // tail is not fixed.
        if (c.outcome.ends_with('*'))
            EXPECT_TRUE(
                test::Outcome(result).starts_with(c.outcome.substr(0, c.outcome.size() - 1)))
                << test::Outcome(result);
        else
            EXPECT_EQ(test::Outcome(result), c.outcome);
        EXPECT_EQ(files->Count(test::FileEvent::OpenWrite), 0u);
        // The file keeps its damaged bytes exactly.
        EXPECT_EQ(test::ReadBytes(path), c.container);
    }
}

TEST_F(ContainerTest, PassOfOneByteComputesNoProgressAndStillChecksTheTrailer) {
    int pumps = 0;
    control.pumpEvents = [&] { ++pumps; };
    for (const bool trailerMatches : {true, false}) {
        const auto path = Write("one", HandMadeContainer({0x48}, "", trailerMatches));
        // Progress is preset to 7 so the check below shows the engine sets it to 0 rather than
        // leaving it alone.
        control.progress = 7;
        const std::string outcome = Crypt(path);
        EXPECT_EQ(pumps, 1);  // the checkpoint after byte 0 still pumps
        EXPECT_EQ(control.progress, 0);
        // A matching trailer lets the one-byte payload reach the decoder and fail there with 22. A
        // mismatching one fails first with 23, so the trailer is checked before the payload is
        // decoded.
        if (trailerMatches)
            EXPECT_EQ(outcome.substr(0, 3), "22|");
        else
            EXPECT_EQ(outcome, "23|Failed decoding the file (Error 23)");
        // Reset for the second round, so each round counts its own pumps.
        pumps = 0;
    }
}

// The source is first scrambled with the real file layer. The recording layer is attached only
// afterwards, so its write count covers only the truncated runs.
TEST_F(ContainerTest, EveryTruncatedPrefixFailsWithoutWriting) {
    const auto original = Write("prefix.txt", test::TextBytes(300, 4));
    ASSERT_EQ(Crypt(original), "0|");
    const Bytes container = test::ReadBytes(original);
    auto files = std::make_shared<test::RecordingFileLayer>();
    engine.SetFileLayer(files);
    // Every length from the bare banner up to one byte short of the whole container. Shorter files
    // lack the banner and would give another status.
    for (std::size_t size = kBannerSize; size < container.size(); ++size) {
        const Bytes prefix(container.begin(), container.begin() + static_cast<long>(size));
        const auto path = Write("prefix", prefix);
        const CryptResult result = engine.CryptFile(path, path, kKeyA, kKeyB);
        EXPECT_TRUE(StatusNumber(result.CryptStatus) == 22 ||
                    StatusNumber(result.CryptStatus) == 23)
            << size << ": " << result.CryptMessage;
        EXPECT_EQ(test::ReadBytes(path), prefix) << size;
    }
    // Counted once over all prefixes: not one of the runs opened a file for writing.
    EXPECT_EQ(files->Count(test::FileEvent::OpenWrite), 0u);
}

TEST_F(ContainerTest, RandomDamageIsAlwaysCaught) {
    // Through the cipher's feedback one changed byte garbles everything after it, so
    // the trailer (or the HE3 stream) gives the damage away wherever it lies.
    Bytes container = test::TextBytes(3000, 11);
    ASSERT_EQ(test::Outcome(engine.ScrambleBytes(container, u"txt", kKeyA, kKeyB)), "0|");
    std::mt19937_64 random(12);
    for (int round = 0; round < 400; ++round) {
        Bytes damaged = container;
        // Positions start past the banner. Damage there would make the bytes no container at all,
        // and status 20 is not among those this test accepts.
        const std::size_t at = kBannerSize + random() % (container.size() - kBannerSize);
        // Rounds cycle through flipping, deleting and inserting one byte. The XOR uses 1 to 255,
        // so a flipped byte always changes.
        switch (round % 3) {
            case 0:
                damaged[at] ^= static_cast<std::uint8_t>(1 + random() % 255);
                break;
            case 1:
                damaged.erase(damaged.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            default:
                damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at),
                               static_cast<std::uint8_t>(random()));
                break;
        }
        const CryptResult result = engine.UnscrambleBytes(damaged, kKeyA, kKeyB);
        const std::int16_t status = StatusNumber(result.CryptStatus);
        // Depending on where the garbling lands, it shows up as a failed check (23), a broken
        // layout or stream (22), or a block checksum (5).
        EXPECT_TRUE(status == 23 || status == 22 || status == 5)
            << "round " << round << ": " << result.CryptMessage;
    }
}

TEST_F(ContainerTest, WrongKeysAreDetectedAndNothingIsWritten) {
    const auto path = Write("secret.txt", test::TextBytes(20000, 5));
    ASSERT_EQ(Crypt(path), "0|");
    const Bytes container = test::ReadBytes(path);
    const std::pair<std::u16string_view, std::u16string_view> wrongKeys[] = {
        {u"Quillmarx", kKeyB}, {kKeyA, u"Completely"}, {kKeyA, u""}, {u"Another key", u"x"}};
    for (const auto& [keyA, keyB] : wrongKeys) {
        const CryptResult result = engine.CryptFile(path, path, keyA, keyB);
        // A wrong key garbles everything after the banner, so it is caught by the same checks as
        // damage and never written out.
        EXPECT_TRUE(StatusNumber(result.CryptStatus) == 23 ||
                    StatusNumber(result.CryptStatus) == 22 || StatusNumber(result.CryptStatus) == 5)
            << result.CryptMessage;
        EXPECT_EQ(test::ReadBytes(path), container);
    }
}

TEST_F(ContainerTest, FileLayerFaultsBecomeFileErrorsWithTheirDescription) {
    const Bytes content = test::TextBytes(100000, 6);
    // Rewriting the file fails only once its recovery copy is whole: the copy is kept,
    // the message says where, and the next run settles it.
    const std::string keptScrambled =
        "; its scrambled form is kept whole in COPY, and the next crypt of the file finishes "
        "the scrambling";
    const std::string keptContainer =
        "; it is kept whole as it was in COPY, and the next crypt of the file puts it back "
        "first";
    struct Case {
        const char* what;
        bool container;  // unscramble rather than scramble
        void (*arm)(test::RecordingFileLayer&);
        std::string outcome;  // with PATH for the file's path, COPY for its recovery copy
        // What SettleInterrupted reports for the copy this run leaves behind. None means no copy
        // was left.
        Engine::Interrupted settled;
    };
    const Case cases[] = {
        {"read refused", false, [](test::RecordingFileLayer& f) { f.failOpenRead = true; },
         "12|File error: Permission denied: PATH (Error 12)", Engine::Interrupted::None},
        {"write refused", false, [](test::RecordingFileLayer& f) { f.failOpenWrite = true; },
         "12|File error: Permission denied: PATH (Error 12)", Engine::Interrupted::None},
        {"disk full", false, [](test::RecordingFileLayer& f) { f.failWritesAfter = 100; },
         "12|File error: Disk full: PATH" + keptScrambled + " (Error 12)",
         Engine::Interrupted::Finished},
        {"flush fails", false, [](test::RecordingFileLayer& f) { f.failFlush = true; },
         "12|File error: Device I/O error: PATH" + keptScrambled + " (Error 12)",
         Engine::Interrupted::Finished},
        {"disk full unscrambling", true,
         [](test::RecordingFileLayer& f) { f.failWritesAfter = 5000; },
         "22|File error: Disk full: PATH" + keptContainer + " (Error 22)",
         Engine::Interrupted::RolledBack},
        {"write refused unscrambling", true,
         [](test::RecordingFileLayer& f) { f.failOpenWrite = true; },
         "22|File error: Permission denied: PATH (Error 22)", Engine::Interrupted::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Write("fault.txt", content);
        // The recovery copy sits beside the file under the name RecoveryName gives it.
        const auto copy = folder / RecoveryName(path.filename());
        // The unscrambling cases first make a real container, with no fault layer attached yet.
        if (c.container) {
            ASSERT_EQ(Crypt(path), "0|");
        }
        const Bytes before = test::ReadBytes(path);
        // A fresh layer for each case, armed before it is attached, so no earlier counts or
        // failures carry over.
        auto files = std::make_shared<test::RecordingFileLayer>();
        c.arm(*files);
        engine.SetFileLayer(files);
        const CryptResult result = engine.CryptFile(path, path, kKeyA, kKeyB);
        EXPECT_EQ(result.output, path);
        std::string expected = c.outcome;
        // Each expected outcome holds PATH exactly once, so one replacement is enough. COPY
        // appears at most once.
        expected.replace(expected.find("PATH"), 4, path.string());
        if (const auto at = expected.find("COPY"); at != std::string::npos)
            expected.replace(at, 4, copy.string());
        EXPECT_EQ(test::Outcome(result), expected);
        // The fault layer is removed so settling runs on the real files.
        engine.SetFileLayer(nullptr);

        Engine::Settled settled;
        EXPECT_EQ(test::Outcome(engine.SettleInterrupted(path, settled)), "0|");
        // Finished means the kept scrambled copy was written in place. RolledBack means the
        // container was put back. Either way the copy is gone afterwards.
        EXPECT_EQ(settled.outcome, c.settled);
        EXPECT_FALSE(fs::exists(copy));
        // For an unscrambling run, settling restores the container that was there before. For the
        // scrambling runs settled as Finished, the file now holds the whole container, so one more
        // crypt must give the content back.
        if (c.settled == Engine::Interrupted::None || c.container) {
            // Untouched, or back as it was.
            EXPECT_EQ(test::ReadBytes(path), before);
        } else {
            // The whole container.
            ASSERT_EQ(Crypt(path), "0|");
            EXPECT_EQ(test::ReadBytes(path), content);
        }
    }
}

// A disk that fills up while the recovery copy is written: the copy's writes fail as a
// full disk fails them once `room` bytes went in (0: at its trailer, the last write).
class FullCopyLayer final : public test::ForwardingLayer {
public:
    explicit FullCopyLayer(std::uint64_t room) : room_(room) {}
    // Only CreateNew is overridden here, so only files made through it get the space limit.
    std::unique_ptr<OpenFile> CreateNew(const fs::path& path) override {
        return std::make_unique<File>(room_, real().CreateNew(path), path);
    }

private:
    class File final : public test::ForwardingFile {
    public:
        File(std::uint64_t room, std::unique_ptr<OpenFile> real, fs::path path)
            : ForwardingFile(std::move(real), std::move(path)), room_(room) {}
        void Write(std::uint64_t offset, const std::uint8_t* data, std::size_t count) override {
            // The copy's trailer is recognised by a write that begins with the eight marker bytes.
            const bool trailer = count >= 8 && std::memcmp(data, "crdsDONE", 8) == 0;
            // With room 0, only the trailer write fails. Otherwise any write that reaches past
            // `room` bytes fails: with room 10, the first write of more than 10 bytes at offset 0.
            // The failing write is not passed on.
            if (room_ == 0 ? trailer : offset + count > room_)
                throw RuntimeError(ErrorNumber::DiskFull, DescribeFileError("Disk full", path()));
            ForwardingFile::Write(offset, data, count);
        }

    private:
        std::uint64_t room_;
    };
    std::uint64_t room_;
};

TEST_F(ContainerTest, DiskFullWhileTheCopyIsWrittenRefusesAndLeavesTheFileAlone) {
    struct Case {
        const char* what;
        std::size_t size;  // from 512 KiB on, scrambling runs on two threads
        bool container;
        std::uint64_t room;
    };
    const Case cases[] = {
        {"small, scrambling, head of the copy", 100000, false, 10},
        {"small, scrambling, middle of the copy", 100000, false, 50000},
        {"big, scrambling, middle of the copy", 700000, false, 300000},
        {"big, scrambling, trailer of the copy", 700000, false, 0},
        {"small, unscrambling", 100000, true, 50000},
        {"big, unscrambling", 700000, true, 300000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes content = test::RandomBytes(c.size, 3);
        const auto path = Write("full.bin", content);
        if (c.container) {
            ASSERT_EQ(Crypt(path), "0|");
        }
        const Bytes before = test::ReadBytes(path);
        engine.SetFileLayer(std::make_shared<FullCopyLayer>(c.room));
        const CryptResult result = engine.CryptFile(path, path, kKeyA, kKeyB);
        engine.SetFileLayer(nullptr);
        // Unscrambling reports file errors as 22, scrambling as 12.
        const std::string status = c.container ? "22" : "12";
        EXPECT_TRUE(test::Outcome(result).starts_with(
            status + "|File error: Not enough free space for a safe copy (needs "))
            << test::Outcome(result);
        // The space needed is given in MiB or in KiB, so either ending is accepted.
        EXPECT_TRUE(
            test::Outcome(result).ends_with(" MiB): " + path.string() + " (Error " + status +
                                            ")") ||
            test::Outcome(result).ends_with(" KiB): " + path.string() + " (Error " + status + ")"))
            << test::Outcome(result);
        EXPECT_EQ(test::ReadBytes(path), before);
        // Exactly one entry remains in the folder, the file itself. No copy or other file is left
        // after the refusal.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()),
                  1);
    }
}

// --- progress, cancelling, the busy pointer ---------------------------------------

TEST_F(ContainerTest, CipherPassesReportTheirProgressScale) {
    struct Case {
        std::size_t size;  // zeros: the HE3 stored form, 4 bytes longer
        std::int16_t afterScramble;
        std::int16_t afterUnscramble;
    };
    // M - 1 = 7000: the last checkpoints are at 5000: 5000/7000*44+56 = 87.4 and
    // 5000/7000*50 = 35.7. M - 1 = 5000: the pass ends on a checkpoint: 100 and 50.
    for (const Case c : {Case{6997, 87, 36}, Case{4997, 100, 50}}) {
        // Zeros take the stored form. 6997 bytes give a 7001-byte block, so M - 1 = 7000, and 4997
        // give 5001, so M - 1 = 5000.
        const auto path = Write("p", Bytes(c.size, 0));
        std::vector<std::int16_t> seen;
        control.pumpEvents = [&] { seen.push_back(control.progress); };
        ASSERT_EQ(Crypt(path), "0|");
        // The scrambling pass maps onto 56..100 of the scale, the unscrambling pass onto 0..50.
        // The values are those worked out in the comment above.
        EXPECT_EQ(control.progress, c.afterScramble);
        ASSERT_EQ(Crypt(path), "0|");
        EXPECT_EQ(control.progress, c.afterUnscramble);
        for (const auto value : seen) {
            EXPECT_GE(value, 0);
            EXPECT_LE(value, 100);
        }
        // The hook refers to this iteration's `seen`, so it is cleared before that vector goes out
        // of scope.
        control.pumpEvents = nullptr;
    }
}

TEST_F(ContainerTest, CancelLeavesTheFileUntouched) {
    const Bytes content = test::TextBytes(60000, 7);
    struct Case {
        const char* what;
        bool container;
        std::int16_t cancelFromProgress;  // cancel at the first pump that sees this
        std::string outcome;
    };
    // Scrambling codes first and then ciphers from 56 on, so 0 cancels in the coder and 56 in the
    // cipher pass. Unscrambling ciphers first over 0..50 and decodes from 51, which is where these
    // thresholds come from.
    const Case cases[] = {
        {"scrambling, in the coder", false, 0, "11|Encoding has been aborted by user"},
        {"scrambling, in the cipher pass", false, 56, "11|Encoding has been aborted by user"},
        {"unscrambling, in the cipher pass", true, 0, "21|Decoding has been aborted by user"},
        {"unscrambling, in the decoder", true, 51, "21|Decoding has been aborted by user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Write("cancel.txt", content);
        if (c.container) {
            ASSERT_EQ(Crypt(path), "0|");
        }
        const Bytes before = test::ReadBytes(path);
        auto files = std::make_shared<test::RecordingFileLayer>();
        engine.SetFileLayer(files);
        control.pumpEvents = [&] {
            if (control.progress >= c.cancelFromProgress)
                control.cancel = true;
        };
        EXPECT_EQ(Crypt(path), c.outcome);
        // Each cancel comes before any destination is opened for writing.
        EXPECT_EQ(files->Count(test::FileEvent::OpenWrite), 0u);
        EXPECT_EQ(test::ReadBytes(path), before);
        control.pumpEvents = nullptr;
        // Hooks and layer are reset so the next case prepares its file on the real disk with no
        // cancelling.
        engine.SetFileLayer(nullptr);
    }
}

TEST_F(ContainerTest, CancelRaisedOnAnotherThreadIsSeenAtTheNextCheckpoint) {
    const Bytes content = test::TextBytes(60000, 12);
    struct Case {
        const char* what;
        bool container;
        std::string outcome;
    };
    const Case cases[] = {
        {"scrambling", false, "11|Encoding has been aborted by user"},
        {"unscrambling", true, "21|Decoding has been aborted by user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Write("other-thread.txt", content);
        if (c.container) {
            ASSERT_EQ(Crypt(path), "0|");
        }
        const Bytes before = test::ReadBytes(path);
        std::thread canceller;
        int pumps = 0;
        // The first pump hands the cancel to another thread and waits until it is raised.
        control.pumpEvents = [&] {
            // Only the first pump acts. Later pumps, if any, return at once and are counted.
            if (pumps++ > 0)
                return;
            // The cancel is set on another thread, and this pump spins until it sees the flag. The
            // engine's next check after the pump is then sure to find it raised.
            canceller = std::thread([&] { control.cancel = true; });
            while (!control.cancel)
                std::this_thread::yield();
        };
        EXPECT_EQ(Crypt(path), c.outcome);
        // Joined before the next iteration assigns a new thread: a std::thread that is still
        // joinable must not be overwritten or destroyed.
        canceller.join();
        EXPECT_EQ(pumps, 1) << "stopped at the first checkpoint";
        EXPECT_EQ(test::ReadBytes(path), before);
        control.pumpEvents = nullptr;
    }
}

TEST_F(ContainerTest, ACancelLeftFromTheLastOperationDoesNotCarryOver) {
    const Bytes content = test::TextBytes(20000, 13);
    const auto path = Write("left.txt", content);
    Bytes data = content;
    // The same CryptFile call appears twice: the first run scrambles the file, the second
    // unscrambles it. The byte entries work the same way on `data`.
    const std::pair<const char*, std::function<CryptResult()>> operations[] = {
        {"scrambling a file", [&] { return engine.CryptFile(path, path, kKeyA, kKeyB); }},
        {"unscrambling a file", [&] { return engine.CryptFile(path, path, kKeyA, kKeyB); }},
        {"scrambling bytes", [&] { return engine.ScrambleBytes(data, u"txt", kKeyA, kKeyB); }},
        {"unscrambling bytes", [&] { return engine.UnscrambleBytes(data, kKeyA, kKeyB); }},
    };
    for (const auto& [what, run] : operations) {
        SCOPED_TRACE(what);
        // A cancel raised before the run. Each run still succeeds and leaves the flag false, so a
        // stale cancel is not honoured.
        control.cancel = true;
        EXPECT_EQ(test::Outcome(run()), "0|");
        EXPECT_FALSE(control.cancel);
    }
    // After the pairs of runs, both the file and the bytes are back to the original.
    EXPECT_EQ(test::ReadBytes(path), content);
    EXPECT_EQ(data, content);
}

TEST_F(ContainerTest, BusyPointerIsResetOnEveryExit) {
    std::vector<bool> calls;
    control.setBusyPointer = [&](bool busy) { calls.push_back(busy); };
    const auto path = Write("busy.txt", test::TextBytes(20000, 8));

    ASSERT_EQ(Crypt(path), "0|");  // read, then write
    EXPECT_EQ(calls, (std::vector<bool>{true, false, true, false}));

    calls.clear();
    // The file is now a container, so this run unscrambles. Cancelling at its first pump stops it
    // while reading, with one busy pair.
    control.pumpEvents = [&] { control.cancel = true; };
    EXPECT_EQ(Crypt(path).substr(0, 3), "21|");
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    control.pumpEvents = nullptr;

    calls.clear();
    auto files = std::make_shared<test::RecordingFileLayer>();
    // The file is still the container, so this unscrambling run fails writing with 22. The busy
    // pointer is still switched off after the write phase.
    files->failWritesAfter = 10;
    engine.SetFileLayer(files);
    EXPECT_EQ(Crypt(path).substr(0, 3), "22|");
    EXPECT_EQ(calls, (std::vector<bool>{true, false, true, false}));

    calls.clear();
    EXPECT_EQ(Crypt(folder / "missing").substr(0, 2), "4|");
    // A missing source is refused before the busy pointer is touched at all.
    EXPECT_TRUE(calls.empty());
}

// --- detection ----------------------------------------------------------------------

TEST_F(ContainerTest, DetectFormatLooksAtTheBannerThenTheName) {
    // The banner less its last byte, which is not enough to count as a container.
    Bytes almost(kBanner.begin(), kBanner.end() - 1);
    const Bytes container = HandMadeContainer(He3Of(test::ToBytes("AB")));
    struct Case {
        const char* name;
        std::optional<Bytes> content;  // nullopt: no file
        SourceFormat format;
    };
    // The banner alone counts as a container. A ZID name in any case on a file without a banner,
    // or on no file at all, is misnamed. "xzid" is not the ZID extension, so it is plain.
    const Case cases[] = {
        {"c.bin", container, kContainerFile},
        {"c.ZID", container, kContainerFile},
        {"banner.txt", kBanner, kContainerFile},
        {"almost.txt", almost, kPlainFile},
        {"plain.txt", test::ToBytes("plain"), kPlainFile},
        {"plain.ZID", test::ToBytes("plain"), kMisnamedFile},
        {"plain.zId", test::ToBytes("plain"), kMisnamedFile},
        {"plain.xzid", test::ToBytes("plain"), kPlainFile},
        {"missing.zid", std::nullopt, kMisnamedFile},
        {"missing.txt", std::nullopt, kPlainFile},
    };
    for (const auto& c : cases) {
        const auto path = folder / c.name;
        if (c.content)
            test::WriteBytes(path, *c.content);
        EXPECT_EQ(engine.DetectFormat(path), c.format) << c.name;
    }
    // A link is never read through: only its name counts.
    fs::create_symlink(folder / "c.bin", folder / "link.txt");
    fs::create_symlink(folder / "c.bin", folder / "link.ZID");
    EXPECT_EQ(engine.DetectFormat(folder / "link.txt"), kPlainFile);
    EXPECT_EQ(engine.DetectFormat(folder / "link.ZID"), kMisnamedFile);
}

TEST_F(ContainerTest, SourceExistsForAnythingAtThePathItself) {
    Write("file", test::ToBytes("x"));
    fs::create_directory(folder / "dir");
    // A link whose target does not exist.
    fs::create_symlink(folder / "nowhere", folder / "dangling");
    EXPECT_TRUE(engine.SourceExists(folder / "file"));
    EXPECT_TRUE(engine.SourceExists(folder / "dir"));
    EXPECT_TRUE(engine.SourceExists(folder / "dangling"));
    // Only a path with nothing at it is reported missing. A folder or a dangling link counts,
    // since the path itself is what is looked at.
    EXPECT_FALSE(engine.SourceExists(folder / "nowhere"));
}

// --- the always-scrambling entry -----------------------------------------------------

TEST_F(ContainerTest, ScrambleFileScramblesContainersAgain) {
    const Bytes original = test::TextBytes(30000, 9);
    const auto path = Write("again.txt", original);
    ASSERT_EQ(Crypt(path), "0|");
    const Bytes once = test::ReadBytes(path);
    const CryptResult again = engine.ScrambleFile(path, path, kKeyA, kKeyB);
    EXPECT_EQ(again.output, path);
    EXPECT_EQ(test::Outcome(again), "0|");
    const Bytes twice = test::ReadBytes(path);
    // A second layer is added on top rather than the first one being removed. The result differs
    // from the single layer yet still starts with the banner.
    EXPECT_NE(twice, once);
    EXPECT_TRUE(std::equal(kBanner.begin(), kBanner.end(), twice.begin()));
    // Two layers: CryptFile peels them one at a time.
    ASSERT_EQ(Crypt(path), "0|");
    EXPECT_EQ(test::ReadBytes(path), once);
    ASSERT_EQ(Crypt(path), "0|");
    EXPECT_EQ(test::ReadBytes(path), original);
}

TEST_F(ContainerTest, ScrambleFileTakesZidNamesAndKeepsTheOtherChecks) {
    const auto zid = Write("x.ZID", test::ToBytes("plain content"));
    // Where CryptFile refuses a ZID-named file without a banner (status 20), ScrambleFile
    // scrambles it.
    EXPECT_EQ(test::Outcome(engine.ScrambleFile(zid, zid, kKeyA, kKeyB)), "0|");
    EXPECT_EQ(engine.DetectFormat(zid), kContainerFile);

    const auto empty = Write("empty", {});
    // A link to a real file is refused as not a regular file, even though its target is a
    // container.
    fs::create_symlink(zid, folder / "link");
    struct Case {
        fs::path path;
        std::u16string_view keyA;
        std::string outcome;
    };
    const Case cases[] = {
        {zid, u"aaaaa", "3|Key too small/repeating (Error 3)"},
        {folder / "missing", kKeyA, "4|Source file not found (Error 4)"},
        {empty, kKeyA, "6|Cannot process empty file (Error 6)"},
        {folder / "link", kKeyA,
         "12|File error: Not a regular file (symbolic link): " + (folder / "link").string() +
             " (Error 12)"},
    };
    for (const auto& c : cases) {
        const CryptResult result = engine.ScrambleFile(c.path, c.path, c.keyA, kKeyB);
        EXPECT_EQ(result.output, c.path);
        EXPECT_EQ(test::Outcome(result), c.outcome);
    }
}

// --- the in-memory entries -----------------------------------------------------------

TEST_F(ContainerTest, InMemoryEntriesMatchTheFilePath) {
    const Bytes original = test::TextBytes(12345, 10);
    const auto path = Write("mem.txt", original);
    // Both engines get the same fixed random source. That makes their check blocks, and so their
    // whole containers, equal.
    engine.SetRandomSource(test::FixedSource(0.25));
    ASSERT_EQ(Crypt(path), "0|");

    Engine memory;
    memory.SetRandomSource(test::FixedSource(0.25));
    Bytes data = original;
    // The extension "txt" passed here is the one CryptFile stores for "mem.txt", so the bytes can
    // match the file's exactly.
    ASSERT_EQ(test::Outcome(memory.ScrambleBytes(data, u"txt", kKeyA, kKeyB)), "0|");
    EXPECT_EQ(data, test::ReadBytes(path));
    ASSERT_EQ(test::Outcome(memory.UnscrambleBytes(data, kKeyA, kKeyB)), "0|");
    EXPECT_EQ(data, original);
}

TEST_F(ContainerTest, InMemoryEntriesReportTheirStatuses) {
    struct Case {
        const char* what;
        Bytes data;
        std::u16string_view keyA;
        std::string outcome;
    };
    const Case cases[] = {
        {"unusable key", HandMadeContainer(He3Of(test::ToBytes("AB"))), u"abc",
         "3|Key too small/repeating (Error 3)"},
        {"no banner", test::ToBytes("plain bytes"), kKeyA,
         "20|Crypto file version unknown/contains errors (Error 20)"},
        {"empty", {}, kKeyA, "20|Crypto file version unknown/contains errors (Error 20)"},
        {"banner alone", kBanner, kKeyA, "23|Failed decoding the file (Error 23)"},
        {"no payload", HandMadeContainer({}), kKeyA,
         "22|File error: Subscript out of range (Error 22)"},
        {"good", HandMadeContainer(He3Of(test::ToBytes("AB"))), kKeyA, "0|"},
    };
    for (const auto& c : cases) {
        Bytes data = c.data;
        EXPECT_EQ(test::Outcome(engine.UnscrambleBytes(data, c.keyA, kKeyB)), c.outcome) << c.what;
    }
    // ScrambleBytes refuses empty input with 6, matching the file entry.
    Bytes empty;
    EXPECT_EQ(test::Outcome(engine.ScrambleBytes(empty, u"", kKeyA, kKeyB)),
              "6|Cannot process empty file (Error 6)");
    Bytes some = test::ToBytes("x");
    // An empty key A is refused with status 3.
    EXPECT_EQ(test::Outcome(engine.ScrambleBytes(some, u"", u"", kKeyB)),
              "3|Key too small/repeating (Error 3)");
}

}  // namespace
}  // namespace crds

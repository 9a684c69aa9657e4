#pragma once
// The engine object: its cipher, its file layer and random source, and the
// scrambled-file container operations on top of them. One engine operation runs at a
// time per object; the object shares nothing with any other but the CryptControl its
// caller lends it (cancel flag, progress, the host's callbacks).
//
// The engine never throws to its caller and never shows anything: every operation
// returns a CryptResult, whose CryptStatus holds the outcome and CryptMessage its text
// (and, for the file errors 12 and 22, CryptErrorText a description of what failed and
// on which path).
//
// Files are only ever opened as themselves: a symbolic link, folder, FIFO, socket or
// device at the source path exists (no status 4) but is refused with status 12,
// "Not a regular file (...)", before anything is read; nothing is read or written
// through it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cipher.h"
#include "engine/container_format.h"
#include "engine/crypt_control.h"
#include "engine/crypt_result.h"
#include "engine/overlap_settings.h"
#include "engine/random_source.h"
#include "platform/file_io.h"

namespace crds {

class InPlaceRun;

// What DetectFormat finds.
enum SourceFormat : int {
    kPlainFile = 0,
    kContainerFile = 1,
    kMisnamedFile = 2,  // named like a container (".ZID") but without the banner
};

class Engine {
public:
    // An engine with a control of its own: no host, nobody to cancel.
    Engine();
    // An engine that reports to, and listens to, `control` for as long as it lives.
    explicit Engine(CryptControl& control);

    // Scrambles a plain file or unscrambles a container, as the file's banner says.
    // The result's output is the destination on success, else the source.
    CryptResult CryptFile(const std::filesystem::path& source,
                          const std::filesystem::path& destination, std::u16string_view keyA,
                          std::u16string_view keyB);

    // Like CryptFile, with the same checks and statuses, but always scrambles: a
    // container is scrambled again, and a ".ZID" name without banner is no error.
    CryptResult ScrambleFile(const std::filesystem::path& source,
                             const std::filesystem::path& destination, std::u16string_view keyA,
                             std::u16string_view keyB);

    // ScrambleFile on a file the caller has already opened for reading and writing: it
    // is read, scrambled and rewritten in place through that one open file, which stays
    // open. `shown` names it in messages and gives the extension. The same statuses.
    CryptResult ScrambleOpenFile(OpenFile& file, const std::filesystem::path& shown,
                                 std::u16string_view keyA, std::u16string_view keyB);

    // The unscrambling path without files: `data` holds a whole container (banner
    // first). On status 0 `data` holds the plain content, otherwise whatever the failed
    // step left. Status 3 for an unusable key A, 20 when the banner is missing, then as
    // DecryptFile.
    CryptResult UnscrambleBytes(std::vector<std::uint8_t>& data, std::u16string_view keyA,
                                std::u16string_view keyB);

    // The scrambling path without files: `data` (at least one byte) becomes a whole
    // container holding `extension` in its header.
    CryptResult ScrambleBytes(std::vector<std::uint8_t>& data, std::u16string_view extension,
                              std::u16string_view keyA, std::u16string_view keyB);

    // A run in place (CryptFile or ScrambleFile with the destination the source) writes
    // a recovery copy beside the file before it rewrites it (in_place_run.h), so that a
    // kill or a power cut never leaves neither the old file nor the whole new one. The
    // next run settles what such a run left: a whole copy of a scrambling is written in
    // place (Finished); a copy not yet whole is removed, and a whole copy of an
    // unscrambling written back, since the plain result cannot be had from it
    // (RolledBack). A copy whose head names another file is left alone with status 12.
    // Nothing there: None, status 0.
    enum class Interrupted { None, Finished, RolledBack };
    struct Settled {
        Interrupted outcome = Interrupted::None;
        // What the interrupted run did, when its copy says so.
        std::optional<bool> scrambling;
    };
    CryptResult SettleInterrupted(const std::filesystem::path& target, Settled& settled);

    // The steps of CryptFile, public for hosts and tests.
    static bool KeyUsable(std::u16string_view key);
    bool SourceExists(const std::filesystem::path& path);
    SourceFormat DetectFormat(const std::filesystem::path& path);
    static std::u16string ExtensionOf(const std::filesystem::path& path);
    std::vector<std::uint8_t> MakeCheckBlock();
    CryptResult EncryptFile(const std::filesystem::path& source,
                            const std::filesystem::path& destination, std::u16string_view keyA,
                            std::u16string_view keyB);
    CryptResult DecryptFile(const std::filesystem::path& source,
                            const std::filesystem::path& destination, std::u16string_view keyA,
                            std::u16string_view keyB);

    // Replaceable parts; the real file system and a clock-seeded source by default.
    void SetFileLayer(std::shared_ptr<FileLayer> files);
    void SetRandomSource(std::unique_ptr<RandomSource> random);
    // When scrambling a file uses a second thread (overlap_settings.h).
    void SetOverlap(const OverlapSettings& settings) { overlap_ = settings; }
    const OverlapSettings& Overlap() const { return overlap_; }
    FileLayer& Files() { return *files_; }
    Cipher& cipher() { return cipher_; }
    // The control this engine was given (or its own), for work the caller runs beside
    // the engine's operations under the same cancel flag, progress and host.
    CryptControl& Control() { return *control_; }

private:
    enum class Direction { ByContent, AlwaysScramble };

    // The boundary of every operation: the control begins, `steps` runs and gives the
    // status, and whatever it raises becomes `failure` described in CryptErrorText
    // (naming `shown` where the error itself does not); the message follows the status.
    CryptResult Guarded(CryptStatusCode failure, const std::filesystem::path* shown,
                        const std::function<CryptStatusCode()>& steps);

    // The container in pieces, so that it is written without being copied together.
    struct Container {
        std::vector<std::uint8_t> header;  // check block, extension, terminator
        std::vector<std::uint8_t> data;    // HE3 stream
        std::array<std::uint8_t, kTrailerSize> trailer{};
    };

    // The container's head: `prefix` left plain, then the header (check block, extension,
    // terminator) enciphered under the real key schedule, which comes after the check
    // block since its whitening re-keys. The trailer, still plain, is the check block's
    // last two bytes. Both the one-thread and the two-thread path start so.
    struct Head {
        std::vector<std::uint8_t> bytes;
        std::array<std::uint8_t, kTrailerSize> trailer{};
    };
    Head StartContainer(std::span<const std::uint8_t> prefix, std::u16string_view extension,
                        std::u16string_view keyA, std::u16string_view keyB);
    // The cipher pass over the HE3 block, in whole runs between checkpoints: `ready(end)`
    // runs before the run up to byte `end` and may cancel by returning false,
    // `enciphered(count)` after it with the bytes done so far; progress goes from
    // `offset` to `offset + scale`. False when cancelled.
    bool EncipherBlock(std::uint8_t* block, std::size_t size, double scale, double offset,
                       const std::function<bool(std::size_t end)>& ready,
                       const std::function<void(std::size_t count)>& enciphered);

    CryptResult Run(const std::filesystem::path& source, const std::filesystem::path& destination,
                    std::u16string_view keyA, std::u16string_view keyB, Direction direction);
    // Steps 3-13 of scrambling on content held in memory; false when cancelled.
    bool Scramble(Container& container, std::u16string_view extension, std::u16string_view keyA,
                  std::u16string_view keyB);
    // Steps 3-14 of unscrambling; leaves the plain content in `data` on status 0.
    CryptStatusCode Unscramble(std::vector<std::uint8_t>& data, std::u16string_view keyA,
                               std::u16string_view keyB);
    // The scrambled file's steps inside the boundary: EncodeCancelled or Success, or
    // raises.
    CryptStatusCode EncryptFileSteps(const std::filesystem::path& source,
                                     const std::filesystem::path& destination,
                                     std::u16string_view keyA, std::u16string_view keyB);
    CryptStatusCode ScrambleOpenFileSteps(OpenFile& file, const std::filesystem::path& shown,
                                          std::u16string_view keyA, std::u16string_view keyB);
    // Scrambling on two threads (container_encode_overlapped.cpp), for EncryptFile and
    // ScrambleOpenFile: nothing when no second thread could be started, before anything
    // was done.
    std::optional<CryptStatusCode> EncryptFileOverlapped(const std::filesystem::path& source,
                                                         const std::filesystem::path& destination,
                                                         std::u16string_view keyA,
                                                         std::u16string_view keyB);
    std::optional<CryptStatusCode> ScrambleOpenFileOverlapped(OpenFile& file,
                                                              const std::filesystem::path& shown,
                                                              std::u16string_view keyA,
                                                              std::u16string_view keyB);
    // The content of `input`, `size` bytes, becomes a container. Once it is read,
    // `readDone` gives the file to write it over in place while the cipher runs, or
    // nothing, and then it goes to `destination` after the cipher pass. Raises on
    // failure, once the old content of the file in place is back.
    enum class Overlapped { Done, Cancelled, NoThread };
    // With `run`, what `readDone` gives is the run's recovery copy: once it is whole,
    // the run is sealed and the file rewritten in place from memory.
    Overlapped ScrambleOverlapped(OpenFile& input, std::uint64_t size,
                                  const std::function<OpenFile*()>& readDone,
                                  const std::filesystem::path& shown,
                                  const std::filesystem::path& destination,
                                  std::u16string_view keyA, std::u16string_view keyB,
                                  InPlaceRun* run = nullptr);
    // The most a container of `size` plain bytes named with `extension` can take, and
    // the room a run in place needs for its copy and the file's growth.
    static std::uint64_t ContainerBound(std::uint64_t size, std::u16string_view extension);
    static std::uint64_t RoomInPlace(std::uint64_t copy, std::uint64_t before, std::uint64_t after,
                                     const std::filesystem::path& path);
    // A checkpoint of a cipher pass; `last` is the pass's last index (no progress
    // when it is 0). True when the host asked to cancel.
    bool CipherCheckpoint(std::size_t index, std::size_t last, double scale, double offset);

    std::unique_ptr<CryptControl> ownControl_;  // when none was given
    CryptControl* control_;
    Cipher cipher_;
    std::shared_ptr<FileLayer> files_;
    std::unique_ptr<RandomSource> random_;
    OverlapSettings overlap_;
};

}  // namespace crds

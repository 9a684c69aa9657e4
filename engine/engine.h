#pragma once
// The engine object: its working state (status, message, error text, cancel flag,
// progress and the host's callbacks), its cipher, and the scrambled-file container
// operations on top of them. One engine operation runs at a time per object; the
// object shares nothing with any other.
//
// The engine never throws to its caller and never shows anything: every failure is
// a status in CryptStatus with its text in CryptMessage (and, for the file errors 12
// and 22, a description of what failed and on which path in CryptErrorText).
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
#include "engine/engine_state.h"
#include "engine/overlap_settings.h"
#include "engine/random_source.h"
#include "platform/file_io.h"

namespace crds {

// What DetectFormat finds.
enum SourceFormat : int {
    kPlainFile = 0,
    kContainerFile = 1,
    kMisnamedFile = 2,  // named like a container (".ZID") but without the banner
};

class Engine : public EngineState {
public:
    Engine();
    explicit Engine(EngineHost host);

    // Scrambles a plain file or unscrambles a container, as the file's banner says.
    // Returns the destination on success, else the source; sets CryptStatus,
    // CryptMessage and CryptErrorText.
    std::filesystem::path CryptFile(const std::filesystem::path& source,
                                    const std::filesystem::path& destination,
                                    std::u16string_view keyA, std::u16string_view keyB);

    // Like CryptFile, with the same checks and statuses, but always scrambles: a
    // container is scrambled again, and a ".ZID" name without banner is no error.
    std::filesystem::path ScrambleFile(const std::filesystem::path& source,
                                       const std::filesystem::path& destination,
                                       std::u16string_view keyA, std::u16string_view keyB);

    // ScrambleFile on a file the caller has already opened for reading and writing: it
    // is read, scrambled and rewritten in place through that one open file, which stays
    // open. `shown` names it in messages and gives the extension. The same statuses.
    void ScrambleOpenFile(OpenFile& file, const std::filesystem::path& shown,
                          std::u16string_view keyA, std::u16string_view keyB);

    // The unscrambling path without files: `data` holds a whole container (banner
    // first). Returns CryptStatus, with CryptMessage set; on 0 `data` holds the plain
    // content, otherwise whatever the failed step left. Status 3 for an unusable key A,
    // 20 when the banner is missing, then as DecryptFile.
    CryptStatusCode UnscrambleBytes(std::vector<std::uint8_t>& data, std::u16string_view keyA,
                                    std::u16string_view keyB);

    // The scrambling path without files: `data` (at least one byte) becomes a whole
    // container holding `extension` in its header. Returns CryptStatus as above.
    CryptStatusCode ScrambleBytes(std::vector<std::uint8_t>& data, std::u16string_view extension,
                                  std::u16string_view keyA, std::u16string_view keyB);

    // The steps of CryptFile, public for hosts and tests.
    static bool KeyUsable(std::u16string_view key);
    bool SourceExists(const std::filesystem::path& path);
    SourceFormat DetectFormat(const std::filesystem::path& path);
    static std::u16string ExtensionOf(const std::filesystem::path& path);
    std::vector<std::uint8_t> MakeCheckBlock();
    std::filesystem::path EncryptFile(const std::filesystem::path& source,
                                      const std::filesystem::path& destination,
                                      std::u16string_view keyA, std::u16string_view keyB);
    std::filesystem::path DecryptFile(const std::filesystem::path& source,
                                      const std::filesystem::path& destination,
                                      std::u16string_view keyA, std::u16string_view keyB);
    void SetStatusMessage();

    // Replaceable parts; the real file system and a clock-seeded source by default.
    void SetFileLayer(std::shared_ptr<FileLayer> files);
    void SetRandomSource(std::unique_ptr<RandomSource> random);
    // When scrambling a file uses a second thread (overlap_settings.h).
    void SetOverlap(const OverlapSettings& settings) { overlap_ = settings; }
    const OverlapSettings& Overlap() const { return overlap_; }
    FileLayer& Files() { return *files_; }
    Cipher& cipher() { return cipher_; }

private:
    enum class Direction { ByContent, AlwaysScramble };

    // Called from a catch block: sets `status` and describes the exception in flight
    // in CryptErrorText, naming `path` where the exception itself does not.
    void RecordCaughtError(CryptStatusCode status, const std::filesystem::path* path = nullptr);

    // The container in pieces, so that it is written without being copied together.
    struct Container {
        std::vector<std::uint8_t> header;  // check block, extension, terminator
        std::vector<std::uint8_t> data;    // HE3 stream
        std::array<std::uint8_t, kTrailerSize> trailer{};
    };

    std::filesystem::path Run(const std::filesystem::path& source,
                              const std::filesystem::path& destination, std::u16string_view keyA,
                              std::u16string_view keyB, Direction direction);
    // Steps 3-13 of scrambling on content held in memory; false when cancelled.
    bool Scramble(Container& container, std::u16string_view extension, std::u16string_view keyA,
                  std::u16string_view keyB);
    // Steps 3-14 of unscrambling; leaves the plain content in `data` on status 0.
    void Unscramble(std::vector<std::uint8_t>& data, std::u16string_view keyA,
                    std::u16string_view keyB);
    // Scrambling on two threads (container_encode_overlapped.cpp), for EncryptFile and
    // ScrambleOpenFile: nothing, or false, when no second thread could be started, before
    // anything was done.
    std::optional<std::filesystem::path> EncryptFileOverlapped(
        const std::filesystem::path& source, const std::filesystem::path& destination,
        std::u16string_view keyA, std::u16string_view keyB);
    bool ScrambleOpenFileOverlapped(OpenFile& file, const std::filesystem::path& shown,
                                    std::u16string_view keyA, std::u16string_view keyB);
    // The content of `input`, `size` bytes, becomes a container. Once it is read,
    // `readDone` gives the file to write it over in place while the cipher runs, or
    // nothing, and then it goes to `destination` after the cipher pass. Raises on
    // failure, once the old content of the file in place is back.
    enum class Overlapped { Done, Cancelled, NoThread };
    Overlapped ScrambleOverlapped(OpenFile& input, std::uint64_t size,
                                  const std::function<OpenFile*()>& readDone,
                                  const std::filesystem::path& shown,
                                  const std::filesystem::path& destination,
                                  std::u16string_view keyA, std::u16string_view keyB);
    // A checkpoint of a cipher pass; `last` is the pass's last index (no progress
    // when it is 0). True when the host asked to cancel.
    bool CipherCheckpoint(std::size_t index, std::size_t last, double scale, double offset);

    Cipher cipher_;
    std::shared_ptr<FileLayer> files_;
    std::unique_ptr<RandomSource> random_;
    OverlapSettings overlap_;
};

// Sets the application-wide busy pointer for as long as it lives.
class BusyPointer {
public:
    explicit BusyPointer(const EngineState& state) : state_(state) { state_.SetBusy(true); }
    ~BusyPointer() { state_.SetBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    const EngineState& state_;
};

}  // namespace crds

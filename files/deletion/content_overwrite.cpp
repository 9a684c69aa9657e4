#include "files/deletion/content_overwrite.h"

#include <cstdint>
#include <exception>
#include <optional>

#include "engine/engine.h"
#include "engine/keys.h"
#include "files/deletion/container_memory.h"
#include "files/deletion/streamed_overwrite.h"
#include "platform/file_io.h"
#include "platform/placement_check.h"

namespace crds {

namespace {

// The container failed for want of room or memory, which the streamed rewrite does
// not need.
bool ContainerLackedRoom(const CryptResult& result) {
    if (result.CryptStatus != CryptStatusCode::EncodeFileError)
        return false;
    switch (result.CryptErrorNumber) {
        case ErrorNumber::DiskFull:
        case ErrorNumber::FileTooLarge:
        case ErrorNumber::OutOfMemory:
            return true;
        default:
            return false;
    }
}

}  // namespace

void OverwriteContent(Engine& engine, const RewriteOptions& options, OpenFile& file,
                      FileOutcome& outcome) {
    const auto& path = outcome.scrambled;
    std::uint64_t size = 0;
    try {
        size = file.Size();
    } catch (const std::exception&) {
        // the rewrite reports what the file does not allow
    }
    // Before anything is written, with pending writes placed first; through the open file,
    // like every write after it, named as listed: an overlay's lower layers know that name.
    // (Without a system handle the look goes by the name the file has now.)
    const platform::FilePlacement before = platform::ReadOpenPlacement(
        file.Native(), file.Native() != NoNativeFile() ? outcome.listed : path, true);

    // The memory a container would take is held only for a file that may become one.
    std::optional<ContainerRoom> room;
    if (!before.Sparse())
        room.emplace(size, options);
    if (!room) {
        // The container is written from the first byte on and would give every hole a
        // block (a file far larger than the disk's free space fills it); only what the
        // file holds is overwritten.
        outcome.streamedBecause = "sparse: only its data is overwritten";
    } else if (size > 0 && !room->Granted()) {
        outcome.streamedBecause = "the content is too large to be held in memory";
    } else {
        const CryptResult result = engine.ScrambleOpenFile(file, path, kKeyA, kKeyB);
        outcome.status = result.CryptStatus;
        outcome.message = result.CryptMessage;
        if (result.CryptStatus == CryptStatusCode::Success) {
            outcome.rewrite = RewriteResult::Overwritten;
            outcome.method = OverwriteMethod::Container;
        } else if (result.CryptStatus == CryptStatusCode::EmptyFile) {
            outcome.rewrite = RewriteResult::Empty;
            return;
        } else if (ContainerLackedRoom(result)) {
            outcome.streamedBecause = result.CryptErrorText;
        } else {
            outcome.rewrite = RewriteResult::Failed;
            return;
        }
    }

    if (outcome.method != OverwriteMethod::Container) {
        const StreamResult stream =
            before.Sparse()
                ? StreamOverwrite(engine, file, path, size, options.streamChunk, *before.dataRanges)
                : StreamOverwrite(engine, file, path, size, options.streamChunk);
        if (!stream.overwritten) {
            outcome.rewrite = RewriteResult::Failed;
            outcome.message =
                outcome.message.empty()
                    ? "Overwriting in place failed: " + stream.failure
                    : outcome.message + "; overwriting in place then failed too: " + stream.failure;
            return;
        }
        outcome.rewrite = RewriteResult::Overwritten;
        outcome.method = OverwriteMethod::Streamed;
    }

    outcome.placement =
        JudgeRewrite(before, platform::ReadOpenPlacement(file.Native(), path, true, &before));
    outcome.onFlash = platform::OnFlashStorage(path);
}

}  // namespace crds

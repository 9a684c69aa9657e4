#include "files/deletion/content_overwrite.h"

#include "engine/engine.h"
#include "engine/keys.h"
#include "files/deletion/streamed_overwrite.h"
#include "files/platform/available_memory.h"
#include "files/platform/placement_check.h"

namespace crds {

namespace {

// The container failed for want of room or memory, which the streamed rewrite does
// not need.
bool ContainerLackedRoom(const Engine& engine) {
    if (engine.CryptStatus != CryptStatusCode::EncodeFileError)
        return false;
    switch (engine.CryptErrorNumber) {
        case ErrorNumber::DiskFull:
        case ErrorNumber::FileTooLarge:
        case ErrorNumber::OutOfMemory:
            return true;
        default:
            return false;
    }
}

}  // namespace

void OverwriteContent(Engine& engine, const RewriteOptions& options, FileOutcome& outcome) {
    const auto& path = outcome.scrambled;
    const EntryInfo info = engine.Files().Inspect(path);
    // Before anything is written, with pending writes placed first.
    const platform::FilePlacement before = platform::ReadPlacement(path, true);

    if (info.kind == EntryKind::Regular && info.size > 0 &&
        !ContainerFitsMemory(info.size, options, AvailableMemory())) {
        outcome.streamedBecause = "the content is too large to be held in memory";
    } else {
        engine.ScrambleFile(path, path, kKeyA, kKeyB);
        outcome.status = engine.CryptStatus;
        outcome.message = engine.CryptMessage;
        if (engine.CryptStatus == CryptStatusCode::Success) {
            outcome.rewrite = RewriteResult::Overwritten;
            outcome.method = OverwriteMethod::Container;
        } else if (engine.CryptStatus == CryptStatusCode::EmptyFile) {
            outcome.rewrite = RewriteResult::Empty;
            return;
        } else if (ContainerLackedRoom(engine)) {
            outcome.streamedBecause = engine.CryptErrorText;
        } else {
            outcome.rewrite = RewriteResult::Failed;
            return;
        }
    }

    if (outcome.method != OverwriteMethod::Container) {
        const StreamResult stream = StreamOverwrite(engine, path, info.size, options.streamChunk);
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

    outcome.placement = JudgeRewrite(before, platform::ReadPlacement(path, true));
    outcome.onFlash = platform::OnFlashStorage(path);
}

}  // namespace crds

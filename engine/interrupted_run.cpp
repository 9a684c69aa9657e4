// Settling what a run in place left when it was killed or the power went: its recovery
// copy (recovery_copy.h) says how far it got, and its head whose file it is.

#include <array>
#include <span>

#include "engine/engine.h"
#include "engine/in_place_run.h"
#include "engine/recovery_copy.h"
#include "platform/folder_entries.h"
#include "platform/runtime_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void RaiseStray(const fs::path& copy) {
    throw RuntimeError(
        ErrorNumber::FileAlreadyExists,
        DescribeFileError("Stray file where the recovery copy belongs, left alone", copy));
}

std::string NameText(const fs::path& name) {
    const std::u8string text = name.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace

CryptResult Engine::SettleInterrupted(const fs::path& target, Settled& settled) {
    settled = {};
    return Guarded(CryptStatusCode::EncodeFileError, &target, [&] {
        // Only a regular file is ever rewritten in place; anything else is the run's to
        // refuse.
        if (files_->Inspect(target).kind != EntryKind::Regular)
            return CryptStatusCode::Success;
        const fs::path folderPath =
            target.parent_path().empty() ? fs::path(".") : target.parent_path();
        const auto folder = FolderHandle::Open(folderPath);
        const fs::path name = target.filename();
        const fs::path copyName = RecoveryName(name);
        const fs::path copyPath = folder->PathOf(copyName);
        const auto copyState = platform::EntryAt(*folder, copyName);
        if (!copyState)
            return CryptStatusCode::Success;
        // Only a copy this user made is trusted: in a folder others may write to, anyone
        // could leave a well-formed one naming this file with bytes of their choosing.
        if (copyState->kind != EntryKind::Regular || !copyState->own)
            RaiseStray(copyPath);
        const auto state = platform::EntryAt(*folder, name);
        if (!state)
            return CryptStatusCode::Success;
        // A run still going holds its file (InPlaceRun::OpenTarget): its copy is no
        // leftover. Let go before this run opens the file to rewrite it.
        const auto held = files_->OpenRead(target);
        if (!HoldForRewrite(held->Native()))
            RaiseRewrittenElsewhere(target);

        RecoveryFound found;
        {
            const BusyPointer busy(*control_);
            const auto file = files_->OpenRead(copyPath);
            // What was opened is what was looked at, or the name was swapped meanwhile.
            const auto opened = platform::LookAtOpen(file->Native());
            if (opened && (!opened->own || opened->identity != copyState->identity))
                RaiseStray(copyPath);
            found = ReadRecovery(*file, copyPath);
            file->Close();
        }
        if (found.state == RecoveryFound::Foreign)
            RaiseStray(copyPath);
        if (found.head) {
            const RecoveryHead& head = *found.head;
            const bool scrambling = head.direction == RecoveryDirection::Scrambling;
            bool same = head.name == NameText(name) && head.identity == state->identity;
            if (same && found.state == RecoveryFound::Complete && scrambling) {
                // Rewritten from its start with the copy, then cut to it: the length
                // lies between the old one and the copy's.
                const std::uint64_t copySize = found.copy.size();
                same = state->size >= std::min(head.length, copySize) &&
                       state->size <= std::max(head.length, copySize);
            }
            if (!same)
                RaiseStray(copyPath);
            settled.scrambling = scrambling;
        }

        const BusyPointer busy(*control_);
        if (found.state == RecoveryFound::Complete) {
            // The copy is the scrambled result, or the container as it was: either way
            // a whole file to write in place.
            const std::array<std::span<const std::uint8_t>, 1> pieces = {found.copy};
            WriteInPlace(*files_, target, pieces);
            settled.outcome = *settled.scrambling ? Interrupted::Finished : Interrupted::RolledBack;
        } else {
            // Never whole on the disk, so the file was never touched.
            settled.outcome = Interrupted::RolledBack;
        }
        files_->RemoveAt(*folder, copyName, NoNativeFile());
        files_->FlushFolder(*folder);
        return CryptStatusCode::Success;
    });
}

}  // namespace crds

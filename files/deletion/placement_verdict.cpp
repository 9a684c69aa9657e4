#include "files/deletion/placement_verdict.h"

#include <algorithm>
#include <vector>

namespace crds {

namespace {

using platform::Extent;
using platform::FilePlacement;
using platform::WriteHabit;

// The reason that holds for every file on the file system, whatever its extents say.
KeptBecause HabitReason(const FilePlacement& placement) {
    switch (placement.dataJournal) {
        case platform::DataJournal::Mount:
            return KeptBecause::DataJournal;
        case platform::DataJournal::File:
            return KeptBecause::JournalFlag;
        case platform::DataJournal::None:
            break;
    }
    switch (placement.habit) {
        case WriteHabit::CopyOnWrite:
            return placement.noCopyOnWrite ? KeptBecause::None : KeptBecause::CopyOnWrite;
        case WriteHabit::LogStructured:
            return KeptBecause::LogStructured;
        case WriteHabit::Layered:
            return KeptBecause::LowerLayer;
        case WriteHabit::Remote:
            return KeptBecause::Remote;
        case WriteHabit::UserSpace:
            return KeptBecause::UserSpace;
        case WriteHabit::Unknown:
        case WriteHabit::InPlace:
            break;
    }
    return KeptBecause::None;
}

// Reasons that keep a copy of the content apart from the file's own blocks: a journal,
// an overlay's lower layer.
bool KeptBesideTheBlocks(KeptBecause because) {
    return because == KeptBecause::DataJournal || because == KeptBecause::JournalFlag ||
           because == KeptBecause::LowerLayer;
}

// Blocks that a rewrite cannot reach where they lie. A location not chosen yet only
// counts after the writes were flushed (`placed`): before, it is merely pending.
KeptBecause FlagReason(std::uint32_t flags, bool placed) {
    if ((flags & platform::kExtentShared) != 0)
        return KeptBecause::Shared;
    if ((flags & platform::kExtentEncoded) != 0)
        return KeptBecause::Encoded;
    if ((flags & platform::kExtentInline) != 0)
        return KeptBecause::Inline;
    if (placed && (flags & platform::kExtentUnknown) != 0)
        return KeptBecause::UnknownLocation;
    return KeptBecause::None;
}

PlacementVerdict Verdict(const FilePlacement& placement, const std::string& fileSystem,
                         OldContent oldContent, KeptBecause because = KeptBecause::None) {
    return PlacementVerdict{
        oldContent, because, fileSystem,
        because == KeptBecause::LowerLayer ? placement.lowerEntry : std::filesystem::path()};
}

// A file that is holes throughout: there is no old content anywhere to overwrite.
bool HoldsNoData(const FilePlacement& placement) {
    return placement.dataRanges && placement.dataRanges->empty();
}

constexpr std::uint32_t kNotWrittenOver = platform::kExtentUnwritten | platform::kExtentUnknown |
                                          platform::kExtentEncoded | platform::kExtentInline;

// True when `after` maps every byte of [from, to) of `old` to the device offset where
// it lay before, in written blocks. Both lists are in logical order.
bool StaysInPlace(const Extent& old, std::uint64_t from, std::uint64_t to,
                  const std::vector<Extent>& after) {
    auto it = std::upper_bound(
        after.begin(), after.end(), from,
        [](std::uint64_t at, const Extent& e) { return at < e.logical + e.length; });
    std::uint64_t at = from;
    for (; it != after.end() && at < to; ++it) {
        if (it->logical > at)
            return false;  // a hole where old bytes were
        if ((it->flags & kNotWrittenOver) != 0)
            return false;
        if (it->physical - it->logical != old.physical - old.logical)
            return false;
        at = it->logical + it->length;
    }
    return at >= to;
}

}  // namespace

std::string PlacementVerdict::Reason() const {
    switch (because) {
        case KeptBecause::None:
            return {};
        case KeptBecause::CopyOnWrite:
            return "copy-on-write";
        case KeptBecause::LogStructured:
            return "log-structured";
        case KeptBecause::LowerLayer:
            return "the lower layer keeps the old content";
        case KeptBecause::DataJournal:
            return "data=journal: the journal keeps copies of the content";
        case KeptBecause::JournalFlag:
            return "journalled data (chattr +j): the journal keeps copies of the content";
        case KeptBecause::Remote:
            return "network file system";
        case KeptBecause::UserSpace:
            return "FUSE file system";
        case KeptBecause::Shared:
            return "shared with another file or a snapshot";
        case KeptBecause::Encoded:
            return "compressed or encoded";
        case KeptBecause::Inline:
            return "stored inline with the metadata";
        case KeptBecause::UnknownLocation:
            return "location unknown";
        case KeptBecause::Moved:
            return "written to new blocks";
    }
    return {};
}

std::string PlacementVerdict::Describe() const {
    const std::string reason = Reason();
    if (fileSystem.empty())
        return reason;
    return reason.empty() ? fileSystem : fileSystem + ": " + reason;
}

bool PlacementVerdict::ByFileSystemType() const {
    switch (because) {
        case KeptBecause::CopyOnWrite:
        case KeptBecause::LogStructured:
        case KeptBecause::Remote:
        case KeptBecause::UserSpace:
            return true;
        default:
            return false;
    }
}

bool PlacementVerdict::WipeReaches() const {
    switch (because) {
        case KeptBecause::LowerLayer:
        case KeptBecause::DataJournal:
        case KeptBecause::JournalFlag:
            return false;
        default:
            return true;
    }
}

PlacementVerdict JudgeRewrite(const FilePlacement& before, const FilePlacement& after) {
    const std::string& name = after.fileSystem.empty() ? before.fileSystem : after.fileSystem;
    const KeptBecause habit = HabitReason(before);
    if (KeptBesideTheBlocks(habit)) {
        // Overwritten in place or not, a copy stays where no write to the file reaches.
        return Verdict(before, name, OldContent::KeptElsewhere, habit);
    }
    if (!before.readable || !after.readable || !before.extents || !after.extents) {
        // Where the extents say nothing, the file system's way of writing still does.
        return habit != KeptBecause::None ? Verdict(before, name, OldContent::KeptElsewhere, habit)
                                          : Verdict(before, name, OldContent::NotVerified);
    }
    const auto kept = [&](KeptBecause own) {
        return Verdict(before, name, OldContent::KeptElsewhere,
                       habit != KeptBecause::None ? habit : own);
    };
    bool oldData = false;
    for (const Extent& old : *before.extents) {
        if ((old.flags & platform::kExtentUnwritten) != 0)
            continue;  // reads as zeros: nothing of the file's content there
        oldData = true;
        if (const KeptBecause flag = FlagReason(old.flags, true); flag != KeptBecause::None)
            return kept(flag);
        const std::uint64_t end = old.logical + old.length;
        // Bytes past the file's new end were overwritten, flushed and then cut off;
        // where they lie now cannot be read, so the file system's habit decides.
        const std::uint64_t stillThere = std::min(end, after.size);
        if (old.logical < stillThere && !StaysInPlace(old, old.logical, stillThere, *after.extents))
            return kept(KeptBecause::Moved);
        if (end > after.size && habit != KeptBecause::None)
            return kept(habit);
    }
    if (!oldData && before.size > 0 && !HoldsNoData(before))
        return Verdict(before, name, OldContent::NotVerified);
    return Verdict(before, name, OldContent::Overwritten);
}

PlacementVerdict ForeseeRewrite(const FilePlacement& now) {
    if (!now.readable)
        return Verdict(now, now.fileSystem, OldContent::NotVerified);
    if (const KeptBecause habit = HabitReason(now); habit != KeptBecause::None)
        return Verdict(now, now.fileSystem, OldContent::KeptElsewhere, habit);
    if (!now.extents)
        return Verdict(now, now.fileSystem, OldContent::NotVerified);
    bool data = false;
    for (const Extent& extent : *now.extents) {
        if ((extent.flags & platform::kExtentUnwritten) != 0)
            continue;
        data = true;
        if (const KeptBecause flag = FlagReason(extent.flags, false); flag != KeptBecause::None)
            return Verdict(now, now.fileSystem, OldContent::KeptElsewhere, flag);
    }
    if (!data && now.size > 0 && !HoldsNoData(now))
        return Verdict(now, now.fileSystem, OldContent::NotVerified);
    return Verdict(now, now.fileSystem, OldContent::Overwritten);
}

}  // namespace crds

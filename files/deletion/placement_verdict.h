#pragma once
// What a rewrite through the file did to the old content on the device, judged from
// where the file's bytes lay before it and after its flush: overwritten in place, kept
// elsewhere by the file system (and why), or not verifiable. The same rules foresee,
// before anything is written, whether a file can be overwritten in place at all.

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/placement_check.h"

namespace crds {

enum class OldContent {
    NotVerified,    // nothing could be learnt: counted as overwritten
    Overwritten,    // every old block was written over where it lay
    KeptElsewhere,  // the file system kept (some of) the old content on the device
};

// Why old content stays on the device.
enum class KeptBecause {
    None,
    CopyOnWrite,      // the file system writes new blocks and keeps the old ones
    LogStructured,    // the file system appends to a log and cleans up later
    LowerLayer,       // an overlay copies the file up and leaves the lower one
    DataJournal,      // the file system journals data (data=journal): the journal has copies
    JournalFlag,      // the file journals its data (chattr +j): the journal has copies
    Remote,           // a network file system: the server decides where bytes go
    UserSpace,        // a FUSE file system: its program decides where bytes go
    Shared,           // blocks shared with another file or a snapshot
    Encoded,          // compressed or otherwise encoded blocks
    Inline,           // content stored with the metadata
    UnknownLocation,  // the file system does not know where the bytes lie
    Moved,            // rewritten to other blocks than the old ones
};

struct PlacementVerdict {
    OldContent oldContent = OldContent::NotVerified;
    KeptBecause because = KeptBecause::None;
    std::string fileSystem;  // as the platform names it; may be empty
    // Where the old content stays as a whole file (an overlay's lower layer); may be empty.
    std::filesystem::path keptIn;

    bool Kept() const { return oldContent == OldContent::KeptElsewhere; }
    // The reason in a few words, e.g. "copy-on-write"; empty when nothing was kept.
    std::string Reason() const;
    // The file system and the reason, e.g. "btrfs: copy-on-write".
    std::string Describe() const;
    // True when the reason is the file system's way of writing (every file on it is
    // affected), false when it is this file's blocks.
    bool ByFileSystemType() const;
    // True when filling the file system's free space reaches the old content: not where
    // it stays in a journal or, as a whole file, in an overlay's lower layer.
    bool WipeReaches() const;
};

// The judgement after a rewrite whose new bytes were flushed: `before` was read before
// anything was written, `after` after the flush.
PlacementVerdict JudgeRewrite(const platform::FilePlacement& before,
                              const platform::FilePlacement& after);

// What a rewrite would do, from where the bytes lie now.
PlacementVerdict ForeseeRewrite(const platform::FilePlacement& now);

}  // namespace crds

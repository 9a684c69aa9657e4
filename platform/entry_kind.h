#pragma once
// What stands under a name: the one answer that looking at a path, listing a folder and
// looking inside a held folder all give.

namespace crds {

enum class EntryKind { Missing, Regular, Directory, Symlink, Fifo, Socket, Device, Other };

// A FIFO, socket, device or anything else that is neither file, folder nor link: what a
// folder walk passes over and the deletion sequence never rewrites.
inline bool IsSpecialFile(EntryKind kind) {
    return kind == EntryKind::Fifo || kind == EntryKind::Socket || kind == EntryKind::Device ||
           kind == EntryKind::Other;
}

#ifndef _WIN32
// The kind of an entry whose st_mode is `mode`.
EntryKind KindOfMode(unsigned int mode) noexcept;
// The kind a folder listing's d_type gives; Missing for DT_UNKNOWN, which only a look
// at the entry itself can tell.
EntryKind KindOfDirentType(unsigned char type) noexcept;
#endif

}  // namespace crds

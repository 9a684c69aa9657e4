#include "files/walk/collect_subfolders.h"

#include <utility>

#include "platform/file_services.h"
#include "platform/path_text.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

void Pump(const EventPump& pump) {
    if (pump)
        pump();
}

// The folders directly inside each folder of `level`, in order, each as a list entry.
FolderList NextLevel(const FolderList& level, const EventPump& pump, const FolderError& onError) {
    FolderList next;
    for (const auto& folder : level) {
        std::vector<platform::DirEntry> entries;
        try {
            entries = platform::ListDirectoryTypes(folder);
        } catch (const RuntimeError& error) {
            if (!onError)
                throw;
            onError(folder, error);
            continue;
        }
        Pump(pump);
        const auto& base = folder.native();
        const bool hasSeparator = EndsInSeparator(folder);
        for (const auto& entry : entries) {
            // The listing leaves out what is hidden or system, as the Windows one does.
            if ((entry.attributes & (platform::kHidden | platform::kSystem)) != 0)
                continue;
            Pump(pump);
            if (entry.type != EntryKind::Directory)
                continue;  // links included
            const auto& name = entry.name.native();
#ifdef _WIN32
            // An 8-bit listing shows characters it cannot represent as '?': such a name
            // does not lead back to its folder. POSIX names are exact bytes, so a '?'
            // there is a real character and the folder is walked.
            if (name.find('?') != fs::path::string_type::npos)
                continue;
#endif
            auto full = hasSeparator ? base : base + fs::path::preferred_separator;
            full += name;
            full += fs::path::preferred_separator;
            next.emplace_back(std::move(full));
        }
    }
    return next;
}

}  // namespace

void CollectSubfolders(FolderList& folders, bool recurse, const EventPump& pump,
                       const FolderError& onError) {
    // Level by level instead of one call per level: the same order, no deep recursion,
    // and no copying of deeper levels into every shallower one.
    FolderList found;
    FolderList level = NextLevel(folders, pump, onError);
    while (!level.empty()) {
        FolderList next = recurse ? NextLevel(level, pump, onError) : FolderList();
        found.insert(found.end(), std::make_move_iterator(level.begin()),
                     std::make_move_iterator(level.end()));
        level = std::move(next);
    }
    // Appended only once the whole walk is done, so a raised error leaves `folders` as is.
    folders.reserve(folders.size() + found.size());
    for (auto& folder : found) {
        Pump(pump);
        folders.push_back(std::move(folder));
    }
}

}  // namespace crds

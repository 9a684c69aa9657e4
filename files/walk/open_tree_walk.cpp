/*
 * Walks a folder tree breadth-first and hands each kept file to onFile with its folder, bare name
 * and shown path. Each subfolder is opened inside its parent through a cache of open folders that
 * can be shared between walks. Waiting folders sit in a queue as name and identity, and each is
 * opened and listed only when taken off it. Failures go through report.
 */
#include "files/walk/open_tree_walk.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/walk/wildcard_match.h"
#include "platform/file_io.h"
#include "platform/folder_access.h"
#include "platform/folder_entries.h"

namespace crds {

namespace fs = std::filesystem;

void WalkOpenTree(const fs::path& root, std::string_view extension, const FolderError& onError,
                  const std::function<void(FileInFolder&& file)>& onFile,
                  const OpenTreeWalk& walk) {
    // Without onError the error is thrown out of the loop, so one unreadable folder ends the whole
    // walk.
    const auto report = [&onError](const fs::path& folder, const RuntimeError& error) {
        if (!onError)
            throw error;
        onError(folder, error);
    };
    std::optional<ExtensionPattern> pattern;
    // With "*" no pattern is built, and every file passes the filter below.
    if (extension != "*")
        pattern.emplace(extension);
    const std::shared_ptr<FolderCache> cache =
        walk.cache ? walk.cache : std::make_shared<FolderCache>(platform::FoldersToHoldOpen());

    // Folders waiting for their turn are known by name and identity, not held open: a
    // level of the tree may have more folders than the process may open.
    std::deque<std::shared_ptr<const WalkedFolder>> pending;
    try {
        pending.push_back(WalkedFolder::OpenRoot(root, cache));
    } catch (const RuntimeError& error) {
        report(root, error);
        return;
    }
    while (!pending.empty()) {
        const std::shared_ptr<const WalkedFolder> folder = std::move(pending.front());
        pending.pop_front();
        std::shared_ptr<const FolderHandle> open;
        std::vector<platform::DirEntry> entries;
        try {
            open = folder->Open();
            entries = platform::ListFolderAt(*open);
        } catch (const RuntimeError& error) {
            report(folder->path(), error);
            continue;
        }
        for (auto& entry : entries) {
            const fs::path shown = folder->PathOf(entry.name);
            if (entry.type == EntryKind::Directory) {
                // The listing's type is checked again inside the open folder. An entry gone, or no
                // longer a folder, since the listing is reported as not found instead of being
                // queued.
                const std::optional<platform::EntryState> state =
                    platform::LookAt(*open, entry.name);
                if (!state || state->kind != EntryKind::Directory) {
                    report(shown, RuntimeError(ErrorNumber::PathNotFound,
                                               DescribeFileError("Path not found", shown)));
                    continue;
                }
                // A device number unlike the parent's marks a mount point. onOtherFileSystem hears
                // of it either way.
                if (state->identity.device != folder->identity().device) {
                    if (walk.onOtherFileSystem)
                        walk.onOtherFileSystem(shown, !walk.oneFileSystem);
                    if (walk.oneFileSystem)
                        continue;
                }
                // Queued by name and the identity just seen, not opened; it is opened when its
                // turn comes.
                pending.push_back(folder->Child(entry.name, state->identity));
                continue;
            }
            if (IsSpecialFile(entry.type))
                continue;
            if (pattern && !pattern->Matches(entry.name.string()))
                continue;
            onFile(FileInFolder{folder, std::move(entry.name), shown});
        }
    }
}

}  // namespace crds

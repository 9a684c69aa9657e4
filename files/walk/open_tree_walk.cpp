#include "files/walk/open_tree_walk.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/platform/folder_entries.h"
#include "files/walk/wildcard_match.h"

namespace crds {

namespace fs = std::filesystem;

void WalkOpenTree(const fs::path& root, std::string_view extension, const FolderError& onError,
                  const std::function<void(FileInFolder&& file)>& onFile) {
    const auto report = [&onError](const fs::path& folder, const RuntimeError& error) {
        if (!onError)
            throw error;
        onError(folder, error);
    };
    std::optional<ExtensionPattern> pattern;
    if (extension != "*")
        pattern.emplace(extension);

    std::deque<std::shared_ptr<const FolderHandle>> pending;
    try {
        pending.push_back(FolderHandle::Open(root, false));
    } catch (const RuntimeError& error) {
        report(root, error);
        return;
    }
    while (!pending.empty()) {
        const std::shared_ptr<const FolderHandle> folder = std::move(pending.front());
        pending.pop_front();
        std::vector<platform::DirEntry> entries;
        try {
            entries = platform::ListFolderAt(*folder);
        } catch (const RuntimeError& error) {
            report(folder->path(), error);
            continue;
        }
        for (auto& entry : entries) {
            const fs::path shown = folder->PathOf(entry.name);
            if (entry.type == platform::EntryType::Directory) {
                try {
                    pending.push_back(folder->OpenChild(entry.name, shown));
                } catch (const RuntimeError& error) {
                    report(shown, error);
                }
                continue;
            }
            if (entry.type == platform::EntryType::Other)
                continue;
            if (pattern && !pattern->Matches(entry.name.string()))
                continue;
            onFile(FileInFolder{folder, std::move(entry.name), shown});
        }
    }
}

}  // namespace crds

/*
 * Walks a folder tree and hands on its matching files. CollectSubfolders first builds the whole
 * folder list from the root; then each folder is listed with ListFolderFiles, and each name is
 * joined to its folder and passed to onFile. Errors from either stage go through the walk's
 * onError. The set of folders that failed while the list was built keeps the second stage from
 * reporting them a second time.
 */
#include "files/walk/collect_tree_files.h"

#include <set>
#include <string>

#include "files/walk/collect_subfolders.h"
#include "files/walk/list_folder_files.h"
#include "platform/path_text.h"

namespace crds {

namespace fs = std::filesystem;

void WalkTreeFiles(const fs::path& root, std::string_view extension, const TreeWalk& walk,
                   const std::function<void(fs::path&& file)>& onFile) {
    // A folder that fails while the folder list is made would fail again when its files
    // are listed: remember it, so each unreadable folder is reported once.
    std::set<fs::path::string_type> unreadable;
    FolderError onError;
    if (walk.onError) {
        // The entry ends in a separator: it is recorded as given, so that it matches the folder
        // list later, and it is reported without the separator.
        onError = [&](const fs::path& entry, const RuntimeError& error) {
            unreadable.insert(entry.native());
            auto folder = entry.native();
            folder.pop_back();
            walk.onError(fs::path(std::move(folder)), error);
        };
    }

    if (root.empty()) {
        // An empty root would become the entry "/" and walk the whole system.
        const RuntimeError error(ErrorNumber::PathNotFound, "Path not found: ");
        // With no handler the error is raised, exactly as an unreadable folder's error would be.
        if (!walk.onError)
            throw error;
        walk.onError(root, error);
        return;
    }
    FolderList folders{fs::path(FolderEntry(root))};
    CollectSubfolders(folders, true, walk.pump, onError);

    // An extension of "txt" gives the pattern "*.txt".
    const std::string pattern = "*." + std::string(extension);
    for (const auto& entry : folders) {
        if (unreadable.count(entry.native()) != 0)
            continue;
        auto folder = entry.native();
        folder.pop_back();  // the trailing separator
        std::vector<fs::path> names;
        try {
            names = ListFolderFiles(fs::path(folder), pattern);
        } catch (const RuntimeError& error) {
            if (!walk.onError)
                throw;
            walk.onError(fs::path(folder), error);
            continue;
        }
        if (walk.pump)
            walk.pump();
        // The prefix is built by plain concatenation, so a root that already ends in a separator
        // yields a doubled separator here.
        const auto prefix = folder + fs::path::preferred_separator;
        for (auto& name : names) {
            if (name.native().front() == '~')
                continue;
            onFile(fs::path(prefix + name.native()));
        }
    }
}

std::vector<fs::path> CollectTreeFiles(const fs::path& root, std::string_view extension,
                                       const TreeWalk& walk) {
    std::vector<fs::path> files;
    // Each path is moved into the list as it is found, in walk order.
    WalkTreeFiles(root, extension, walk,
                  [&](fs::path&& file) { files.push_back(std::move(file)); });
    return files;
}

}  // namespace crds

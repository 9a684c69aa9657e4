#include "files/deletion/run_summary.h"

#include <algorithm>

#include "files/platform/shown_text.h"

namespace crds {

void RunSummary::Add(const FileOutcome& outcome) {
    ++files;
    if (!outcome.deleted)
        notDeleted.push_back(outcome.listed);
    else if (!outcome.Overwritten())
        unwritten.push_back(outcome.listed);
    else
        ++destroyed;
}

namespace {

void AppendGroup(std::string& text, const std::vector<std::filesystem::path>& paths,
                 const char* one, const char* many, std::size_t namesShown) {
    if (paths.empty())
        return;
    text += "\n\n" + std::to_string(paths.size()) + (paths.size() == 1 ? one : many);
    const std::size_t shown = std::min(paths.size(), namesShown);
    for (std::size_t i = 0; i < shown; ++i)
        text += "\n" + ShownPath(paths[i]);  // a name cannot forge a line of its own
    if (paths.size() > shown)
        text += "\nand " + std::to_string(paths.size() - shown) + " more.";
}

}  // namespace

std::string DoneMessage(const RunSummary& summary, std::size_t namesShown) {
    std::string text = "Done.";
    AppendGroup(text, summary.unwritten, " file was deleted without being overwritten:",
                " files were deleted without being overwritten:", namesShown);
    AppendGroup(text, summary.notDeleted,
                " file could not be deleted:", " files could not be deleted:", namesShown);
    return text;
}

}  // namespace crds

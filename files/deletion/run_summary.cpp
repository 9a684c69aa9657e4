#include "files/deletion/run_summary.h"

#include <algorithm>

#include "files/deletion/path_identity.h"
#include "files/platform/path_text.h"

namespace crds {

void RunSummary::Add(const FileOutcome& outcome) {
    ++files;
    const Kept kept = !outcome.deleted         ? Kept::NotDeleted
                      : !outcome.Overwritten() ? Kept::Unwritten
                                               : Kept::Destroyed;
    const auto [at, first] =
        seen_.try_emplace(PathIdentity(outcome.listed), Seen{outcome.listed, kept});
    if (!first) {
        if (kept <= at->second.kept)
            return;
        Forget(at->second.listed, at->second.kept);
        at->second.kept = kept;
    }
    switch (kept) {
        case Kept::NotDeleted:
            notDeleted.push_back(at->second.listed);
            break;
        case Kept::Unwritten:
            unwritten.push_back(at->second.listed);
            break;
        case Kept::Destroyed:
            ++destroyed;
            break;
    }
}

void RunSummary::Forget(const std::filesystem::path& listed, Kept kept) {
    switch (kept) {
        case Kept::NotDeleted:
            std::erase(notDeleted, listed);
            break;
        case Kept::Unwritten:
            std::erase(unwritten, listed);
            break;
        case Kept::Destroyed:
            --destroyed;
            break;
    }
}

namespace {

void AppendGroup(std::string& text, const std::vector<std::filesystem::path>& paths,
                 const char* one, const char* many, std::size_t namesShown) {
    if (paths.empty())
        return;
    text += "\n\n" + std::to_string(paths.size()) + (paths.size() == 1 ? one : many);
    const std::size_t shown = std::min(paths.size(), namesShown);
    for (std::size_t i = 0; i < shown; ++i)
        text += "\n" + PathUtf8(paths[i]);
    if (paths.size() > shown)
        text += "\nand " + std::to_string(paths.size() - shown) + " more.";
}

std::string ClosingMessage(std::string text, const RunSummary& summary, std::size_t namesShown) {
    AppendGroup(text, summary.unwritten, " file was deleted without being overwritten:",
                " files were deleted without being overwritten:", namesShown);
    AppendGroup(text, summary.notDeleted,
                " file could not be deleted:", " files could not be deleted:", namesShown);
    return text;
}

}  // namespace

std::string DoneMessage(const RunSummary& summary, std::size_t namesShown) {
    return ClosingMessage("Done.", summary, namesShown);
}

std::string StoppedMessage(const RunSummary& summary, std::size_t namesShown) {
    const std::size_t deleted = summary.deleted();
    const std::string first = "Stopped. " + std::to_string(deleted) +
                              (deleted == 1 ? " file was deleted." : " files were deleted.");
    return ClosingMessage(first, summary, namesShown);
}

}  // namespace crds

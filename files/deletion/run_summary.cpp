/*
 * Folds each file's outcome into a RunSummary, keyed by the file's identity so that a path listed
 * more than once counts once at its best outcome, then builds the closing message a front end
 * shows. Add ranks the outcome; when a repeat ranks higher, Forget takes the file out of its old
 * group before Add files it in the new one. ClosingMessage appends the groups in a fixed order,
 * then the unverified and flash notes, each list cut to namesShown names and a count of the rest.
 */
#include "files/deletion/run_summary.h"

#include <algorithm>
#include <string>

#include "files/deletion/path_identity.h"
#include "files/deletion/placeholder_text.h"
#include "platform/shown_text.h"

namespace crds {

void RunSummary::Add(const FileOutcome& outcome) {
    ++files;
    // The first test that holds picks the rank: deleted but not overwritten is Unwritten, and
    // overwritten with old content kept is KeptElsewhere, whatever else holds.
    const Kept kept = !outcome.deleted           ? Kept::NotDeleted
                      : !outcome.Overwritten()   ? Kept::Unwritten
                      : outcome.OldContentKept() ? Kept::KeptElsewhere
                                                 : Kept::Destroyed;
    // try_emplace leaves an existing entry alone, so every group lists the path as the first pass
    // listed it.
    const auto [at, first] =
        seen_.try_emplace(PathIdentity(outcome.listed), Seen{outcome.listed, kept});
    if (!first) {
        // A repeat that does no better changes nothing. For example, Destroyed and then NotDeleted
        // (a later pass finds nothing) stays Destroyed, and its notes and flash flag are not added
        // again.
        if (kept <= at->second.kept)
            return;
        // Forget must run before the rank is overwritten, since the old rank tells it which group
        // to search.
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
        case Kept::KeptElsewhere:
            keptElsewhere.push_back(
                KeptFile{at->second.listed, outcome.placement.Describe(), outcome.placement});
            break;
        case Kept::Destroyed:
            ++destroyed;
            break;
    }
    // Only an outcome that was first or improved reaches here, so a file is counted as unverified
    // only when its own winning pass lacked verification.
    if (outcome.deleted && outcome.rewrite == RewriteResult::Overwritten &&
        outcome.method != OverwriteMethod::None &&
        outcome.placement.oldContent == OldContent::NotVerified) {
        ++notVerified;
        const std::string& name = outcome.placement.fileSystem;
        // Each file system name is kept once, in the order first met. A file with no name is still
        // counted in notVerified.
        if (!name.empty() && std::find(unverifiedFileSystems.begin(), unverifiedFileSystems.end(),
                                       name) == unverifiedFileSystems.end())
            unverifiedFileSystems.push_back(name);
    }
    // The flag is sticky: one file on flash is enough for the note.
    onFlash = onFlash || outcome.onFlash;
}

void RunSummary::Forget(const std::filesystem::path& listed, Kept kept) {
    switch (kept) {
        case Kept::NotDeleted:
            std::erase(notDeleted, listed);
            break;
        case Kept::Unwritten:
            std::erase(unwritten, listed);
            break;
        case Kept::KeptElsewhere:
            std::erase_if(keptElsewhere, [&](const KeptFile& f) { return f.path == listed; });
            break;
        case Kept::Destroyed:
            // Destroyed files are only counted, so forgetting one is a decrement.
            --destroyed;
            break;
    }
}

namespace {

std::string Count(const std::string& one, const std::string& many, std::size_t count) {
    // "One" is used for exactly 1 and "many" for every other count, 0 included.
    return FillPlaceholders(count == 1 ? one : many, {std::to_string(count)});
}

void AppendGroup(std::string& text, const std::vector<std::filesystem::path>& paths,
                 const std::string& one, const std::string& many, const ClosingTexts& texts,
                 std::size_t namesShown) {
    if (paths.empty())
        return;
    // With 7 paths and namesShown 5, this writes the header for 7, then five paths, then "and 2
    // more."
    text += "\n\n" + Count(one, many, paths.size());
    const std::size_t shown = std::min(paths.size(), namesShown);
    for (std::size_t i = 0; i < shown; ++i)
        text += "\n" + ShownPath(paths[i]);  // a name cannot forge a line of its own
    if (paths.size() > shown)
        text += "\n" + FillPlaceholders(texts.andMore, {std::to_string(paths.size() - shown)});
}

void AppendKept(std::string& text, const std::vector<KeptFile>& kept, const ClosingTexts& texts,
                std::size_t namesShown) {
    if (kept.empty())
        return;
    text += "\n\n" + Count(texts.keptOne, texts.keptMany, kept.size());
    const std::size_t shown = std::min(kept.size(), namesShown);
    for (std::size_t i = 0; i < shown; ++i)
        text += "\n" + ShownPath(kept[i].path) + " (" + kept[i].why + ")";
    if (kept.size() > shown)
        text += "\n" + FillPlaceholders(texts.andMore, {std::to_string(kept.size() - shown)});
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    // Each name after the first is preceded by ", ".
    for (const auto& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

std::string NotVerifiedNote(std::size_t files, const std::vector<std::string>& fileSystems,
                            const ClosingTexts& texts) {
    const bool one = files == 1;
    const std::string& format =
        fileSystems.empty() ? (one ? texts.notVerifiedOne : texts.notVerifiedMany)
                            : (one ? texts.notVerifiedOneNamed : texts.notVerifiedManyNamed);
    // Both values go to every format, so a translation may use %1, %2 or both.
    return FillPlaceholders(format, {std::to_string(files), JoinNames(fileSystems)});
}

std::string OtherFileSystemsNote(const std::vector<platform::FileSystemPlace>& places, bool entered,
                                 std::size_t namesShown) {
    // Returning empty lets the caller skip the note altogether when no mount point was met.
    if (places.empty())
        return {};
    const bool one = places.size() == 1;
    std::string text = std::to_string(places.size()) +
                       (one ? " other file system" : " other file systems") +
                       " below the folders given " +
                       (entered ? (one ? "was walked into, as rm -r does (--one-file-system "
                                         "leaves it out): "
                                       : "were walked into, as rm -r does (--one-file-system "
                                         "leaves them out): ")
                                : (one ? "was left out (--one-file-system): "
                                       : "were left out (--one-file-system): "));
    const std::size_t shown = std::min(places.size(), namesShown);
    for (std::size_t i = 0; i < shown; ++i) {
        text += (i == 0 ? "" : ", ") + ShownPath(places[i].mountPoint);
        if (!places[i].type.empty())
            text += " (" + places[i].type + ")";
    }
    if (places.size() > shown)
        text += " and " + std::to_string(places.size() - shown) + " more";
    return text + ".";
}

namespace {

std::string ClosingMessage(std::string text, const RunSummary& summary, const ClosingTexts& texts,
                           std::size_t namesShown) {
    // The groups follow a fixed order: unwritten, kept elsewhere, then not deleted. An empty group
    // adds nothing, so a fully destroyed run yields the opening text alone.
    AppendGroup(text, summary.unwritten, texts.unwrittenOne, texts.unwrittenMany, texts,
                namesShown);
    AppendKept(text, summary.keptElsewhere, texts, namesShown);
    AppendGroup(text, summary.notDeleted, texts.notDeletedOne, texts.notDeletedMany, texts,
                namesShown);
    if (summary.notVerified != 0)
        text += "\n\n" + NotVerifiedNote(summary.notVerified, summary.unverifiedFileSystems, texts);
    if (summary.onFlash)
        text += "\n\n" + texts.flashNote;
    return text;
}

}  // namespace

std::string DoneMessage(const RunSummary& summary, std::size_t namesShown) {
    // Uses the default English ClosingTexts.
    return DoneMessage(summary, ClosingTexts{}, namesShown);
}

std::string DoneMessage(const RunSummary& summary, const ClosingTexts& texts,
                        std::size_t namesShown) {
    return ClosingMessage(texts.done, summary, texts, namesShown);
}

std::string StoppedMessage(const RunSummary& summary, std::size_t namesShown) {
    return StoppedMessage(summary, ClosingTexts{}, namesShown);
}

std::string StoppedMessage(const RunSummary& summary, const ClosingTexts& texts,
                           std::size_t namesShown) {
    // The count comes from deleted(), which is destroyed plus unwritten plus kept elsewhere. For
    // example, 3 destroyed and 1 unwritten gives "Stopped. 4 files were deleted."
    return ClosingMessage(Count(texts.stoppedOne, texts.stoppedMany, summary.deleted()), summary,
                          texts, namesShown);
}

}  // namespace crds

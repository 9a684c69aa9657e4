/*
 * Builds the warning for listed files whose old content would stay on the drive. Each verdict's
 * description is gathered once. Where there is a single description and the first verdict names a
 * kind of file system, the sentence speaks of that kind; otherwise it lists up to three reasons.
 * The overload for paths first forecasts each file and keeps those that cannot be overwritten in
 * place.
 */
#include "files/deletion/kept_content_warning.h"

#include <algorithm>

#include "files/deletion/deletion_forecast.h"
#include "files/deletion/placeholder_text.h"

namespace crds {

namespace {

// How many reasons are named before the rest are left out.
constexpr std::size_t kReasonsShown = 3;

// "a copy-on-write file system (btrfs)" where the file system's own way of writing is
// the reason; empty where it is the files' blocks.
std::string KindOfFileSystem(const PlacementVerdict& verdict, const KeptContentTexts& texts) {
    const std::string* kind = nullptr;
    switch (verdict.because) {
        case KeptBecause::CopyOnWrite:
            kind = &texts.copyOnWrite;
            break;
        case KeptBecause::LogStructured:
            kind = &texts.logStructured;
            break;
        case KeptBecause::DataJournal:
            kind = &texts.dataJournal;
            break;
        case KeptBecause::Remote:
            kind = &texts.remote;
            break;
        case KeptBecause::UserSpace:
            kind = &texts.userSpace;
            break;
        default:
            return {};
    }
    return verdict.fileSystem.empty()
               ? *kind
               : FillPlaceholders(texts.kindNamed, {*kind, verdict.fileSystem});
}

}  // namespace

std::string KeptContentWarning(const std::vector<PlacementVerdict>& kept, std::size_t total,
                               const KeptContentTexts& texts) {
    if (kept.empty())
        return {};
    std::vector<std::string> reasons;
    for (const auto& verdict : kept) {
        const std::string reason = verdict.Describe();
        // Verdicts with the same description count as one reason, kept in the order first seen.
        if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end())
            reasons.push_back(reason);
    }
    const std::string kind = KindOfFileSystem(kept.front(), texts);
    // The kind comes from the first verdict alone, and it is used only when every verdict gave the
    // same description.
    const bool onKind = reasons.size() == 1 && !kind.empty();
    std::string where = kind;
    if (!onKind) {
        where.clear();
        for (std::size_t i = 0; i < reasons.size() && i < kReasonsShown; ++i)
            where += (i == 0 ? "" : "; ") + reasons[i];
        // With five distinct reasons, the first three are shown, followed by "; ...".
        if (reasons.size() > kReasonsShown)
            where += "; ...";
    }
    // A single listed file takes the sentence without counts.
    if (total == 1)
        return FillPlaceholders(onKind ? texts.theFileIsOn : texts.theFileCannot, {where});
    // For 3 kept of 12 files, the counts fill %1 and %2 and `where` fills %3; a single kept file
    // takes the singular sentence.
    const bool one = kept.size() == 1;
    const std::string& format = onKind ? (one ? texts.oneOfIsOn : texts.manyOfAreOn)
                                       : (one ? texts.oneOfCannot : texts.manyOfCannot);
    return FillPlaceholders(format, {std::to_string(kept.size()), std::to_string(total), where});
}

std::string KeptContentWarning(const std::vector<std::filesystem::path>& listed) {
    std::vector<PlacementVerdict> kept;
    for (const auto& path : listed) {
        DeletionForecast forecast = ForecastDeletion(path);
        // Only files forecast as not overwritable in place are kept, while `total` still counts
        // every listed path.
        if (forecast.kind == ForecastKind::NotInPlace)
            kept.push_back(std::move(forecast.placement));
    }
    return KeptContentWarning(kept, listed.size());
}

}  // namespace crds

#include "files/deletion/kept_content_warning.h"

#include <algorithm>

#include "files/deletion/deletion_forecast.h"

namespace crds {

namespace {

// How many reasons are named before the rest are left out.
constexpr std::size_t kReasonsShown = 3;

// "a copy-on-write file system (btrfs)" where the file system's own way of writing is
// the reason; empty where it is the files' blocks.
std::string KindOfFileSystem(const PlacementVerdict& verdict) {
    std::string kind;
    switch (verdict.because) {
        case KeptBecause::CopyOnWrite:
            kind = "a copy-on-write file system";
            break;
        case KeptBecause::LogStructured:
            kind = "a log-structured file system";
            break;
        case KeptBecause::DataJournal:
            kind = "a file system that keeps copies of file content in its journal";
            break;
        case KeptBecause::Remote:
            kind = "a network file system";
            break;
        case KeptBecause::UserSpace:
            kind = "a FUSE file system";
            break;
        default:
            return {};
    }
    return verdict.fileSystem.empty() ? kind : kind + " (" + verdict.fileSystem + ")";
}

}  // namespace

std::string KeptContentWarning(const std::vector<PlacementVerdict>& kept, std::size_t total) {
    if (kept.empty())
        return {};
    std::vector<std::string> reasons;
    for (const auto& verdict : kept) {
        const std::string reason = verdict.Describe();
        if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end())
            reasons.push_back(reason);
    }
    const bool one = kept.size() == 1;
    std::string text =
        total == 1 ? std::string("The file")
                   : std::to_string(kept.size()) + " of the " + std::to_string(total) + " files";
    const std::string kind = KindOfFileSystem(kept.front());
    if (reasons.size() == 1 && !kind.empty()) {
        text += (one ? " is on " : " are on ") + kind;
    } else {
        text += " cannot be overwritten in place (";
        for (std::size_t i = 0; i < reasons.size() && i < kReasonsShown; ++i)
            text += (i == 0 ? "" : "; ") + reasons[i];
        if (reasons.size() > kReasonsShown)
            text += "; ...";
        text += ")";
    }
    return text + (one ? ": its old content will stay on the drive."
                       : ": their old content will stay on the drive.");
}

std::string KeptContentWarning(const std::vector<std::filesystem::path>& listed) {
    std::vector<PlacementVerdict> kept;
    for (const auto& path : listed) {
        DeletionForecast forecast = ForecastDeletion(path);
        if (forecast.kind == ForecastKind::NotInPlace)
            kept.push_back(std::move(forecast.placement));
    }
    return KeptContentWarning(kept, listed.size());
}

}  // namespace crds

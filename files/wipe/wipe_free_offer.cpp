/*
 * Builds the words a deletion run ends with when file systems kept the old content of overwritten
 * files elsewhere. KeptContentPlaces and OutOfWipeReachText split the summary's keptElsewhere
 * entries by the same test, whether the verdict says a wipe reaches them. WipeFreePlaces groups
 * the reachable files by mount point and picks a folder to run each wipe in. WipeFreeOfferText
 * names those file systems and gives one command per place, with the folder quoted by ShellWord.
 */
#include "files/wipe/wipe_free_offer.h"

#include <algorithm>

#include "files/deletion/run_summary.h"
#include "platform/file_system_place.h"
#include "platform/folder_access.h"
#include "platform/path_text.h"
#include "platform/runtime_error.h"
#include "platform/shown_text.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

// A path as a POSIX shell reads it back: bare when it is made of harmless characters
// only, else in single quotes (a quote inside becoming '\''). A path that holds control
// characters or bytes that are no UTF-8 goes in $'...' with the escapes of every other
// message (bash and POSIX shells read them back), so that the command neither forges a
// line nor reaches the terminal raw.
std::string ShellWord(const std::string& text) {
    // An empty text is never plain, so it comes out quoted as ''. For example, "/mnt/data" stays
    // bare, while "/mnt/my data" becomes '/mnt/my data'.
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("/._-+:,@%=").find(c) != std::string_view::npos;
    });
    if (plain)
        return text;
    // When ShownText had to escape something, its escapes are kept and only single quotes are
    // backslashed, which is how $'...' reads them back.
    if (const std::string shown = ShownText(text); shown != text) {
        std::string quoted = "$'";
        for (const char c : shown)
            quoted += c == '\'' ? std::string("\\'") : std::string(1, c);
        return quoted + "'";
    }
    // Otherwise every byte stands literally between single quotes, and a quote closes the string,
    // adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::vector<WipeFreePlace> WipeFreePlaces(const std::vector<fs::path>& files) {
    std::vector<WipeFreePlace> places;
    for (const auto& file : files) {
        // A bare file name lies in the current folder, so "." is looked up.
        const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
        platform::FileSystemPlace fileSystem;
        try {
            fileSystem = platform::FileSystemOf(folder);
        } catch (const RuntimeError&) {
            // Only this file is dropped; the other files are still grouped.
            continue;
        }
        // The first file met on each file system decides that place's fallback folder; later files
        // on the same mount point add nothing.
        const bool known = std::any_of(places.begin(), places.end(), [&](const auto& place) {
            return place.mountPoint == fileSystem.mountPoint;
        });
        if (known)
            continue;
        // The mount point is used when this process may create entries there; otherwise the wipe
        // runs in this file's own folder.
        const bool atMount = platform::MayCreateIn(fileSystem.mountPoint);
        places.push_back(
            {fileSystem.mountPoint, fileSystem.type, atMount ? fileSystem.mountPoint : folder});
    }
    return places;
}

std::vector<WipeFreePlace> KeptContentPlaces(const RunSummary& summary) {
    std::vector<fs::path> files;
    files.reserve(summary.keptElsewhere.size());
    for (const auto& kept : summary.keptElsewhere) {
        // The opposite test decides the entries in OutOfWipeReachText, so a kept file is either
        // offered a wipe or listed as out of reach, never both.
        if (kept.verdict.WipeReaches())
            files.push_back(kept.path);
    }
    return WipeFreePlaces(files);
}

std::string OutOfWipeReachText(const RunSummary& summary, std::size_t namesShown) {
    std::vector<std::string> lines;
    for (const auto& kept : summary.keptElsewhere) {
        if (kept.verdict.WipeReaches())
            continue;
        std::string line = ShownPath(kept.path) + ": ";
        // Every reason other than LowerLayer is described as a journal keeping copies.
        switch (kept.verdict.because) {
            case KeptBecause::LowerLayer:
                // An empty keptIn means the lower-layer path is unknown, so only the possibility
                // is stated.
                line += kept.verdict.keptIn.empty()
                            ? "a lower layer of the overlay may still hold it"
                            : "the overlay's lower layer still holds it as " +
                                  ShownPath(kept.verdict.keptIn);
                break;
            default:
                line += "the journal of " +
                        (kept.verdict.fileSystem.empty() ? std::string("its file system")
                                                         : kept.verdict.fileSystem) +
                        " keeps copies until it reuses the space";
                break;
        }
        lines.push_back(std::move(line));
    }
    if (lines.empty())
        return {};
    std::string text = lines.size() == 1
                           ? "No wipe of free space reaches the old content of this file:"
                           : "No wipe of free space reaches the old content of these files:";
    // For example, 7 lines with namesShown 5 give five lines and then "and 2 more.", while
    // namesShown 0 gives the heading and "and 7 more." alone.
    const std::size_t shown = std::min(lines.size(), namesShown);
    for (std::size_t i = 0; i < shown; ++i)
        text += "\n" + lines[i];
    if (lines.size() > shown)
        text += "\nand " + std::to_string(lines.size() - shown) + " more.";
    return text;
}

std::string PlaceText(const WipeFreePlace& place) {
    const std::string mount = ShownPath(place.mountPoint);
    return place.fileSystem.empty() ? mount : ShownText(place.fileSystem) + " at " + mount;
}

std::string WipeFreeOfferText(const std::vector<WipeFreePlace>& places) {
    if (places.empty())
        return {};
    std::string names;
    // Places are joined with commas and an " and " before the last, so three places read "A, B and
    // C" and two read "A and B".
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (i > 0)
            names += i + 1 == places.size() ? " and " : ", ";
        names += PlaceText(places[i]);
    }
    const bool one = places.size() == 1;
    std::string text = (one ? "The file system " : "The file systems ") + names +
                       " kept the old content of these files elsewhere on the drive. Wiping " +
                       (one ? "its" : "their") + " free space destroys it:";
    // Each place gets its own command line, with the folder quoted for a POSIX shell.
    for (const auto& place : places)
        text += "\ncrds-cli wipe-free " + ShellWord(PathUtf8(place.folder));
    return text;
}

}  // namespace crds

/*
 * Composes the closing text of a wipe. It can start with lines for leftover folders removed, and
 * then gives one sentence on how much was overwritten where and how fast. A line says whether the
 * fill was removed, and the unreached and error lists follow under their headings, each line in
 * its shown form.
 */
#include "files/wipe/wipe_summary.h"

#include "files/wipe/byte_size_text.h"
#include "platform/shown_text.h"

namespace crds {

namespace {

// "ext4 at /mnt/data", or the folder alone when the file system is unknown.
std::string Where(const FreeSpaceWipeResult& result) {
    // The mount point is preferred, and the folder stands in when the mount point is unknown.
    const std::string place =
        ShownPath(result.mountPoint.empty() ? result.folder : result.mountPoint);
    return result.fileSystem.empty() ? place : ShownText(result.fileSystem) + " at " + place;
}

void AddList(std::string& text, const char* heading, const std::vector<std::string>& lines) {
    // An empty list adds nothing, not even its heading.
    if (lines.empty())
        return;
    text += std::string("\n") + heading;
    for (const auto& line : lines)
        text += "\n- " + ShownText(line);  // they name paths as they are
}

}  // namespace

std::string LeftoverRemovedText(const std::filesystem::path& leftover) {
    return "Removed the working folder of an earlier wipe that did not finish: " +
           ShownPath(leftover);
}

std::string WipeSummaryText(const FreeSpaceWipeResult& result, LeftoverLines leftovers) {
    std::string text;
    if (leftovers == LeftoverLines::Include) {
        for (const auto& leftover : result.leftoversRemoved)
            text += LeftoverRemovedText(leftover) + "\n";
    }
    const std::string amount = ByteSizeText(result.bytesWritten) + " of free space on " +
                               Where(result) + " in " + DurationText(result.elapsed) + " (" +
                               RateText(result.bytesWritten, result.elapsed) + ")";
    // An empty workFolder means no working folder is recorded, so the text says nothing was
    // overwritten and leaves out the fill line, whatever bytesWritten holds.
    if (result.workFolder.empty())
        text += "Nothing was overwritten on " + Where(result) + ".";
    else if (result.status == WipeStatus::Stopped)
        text += "Stopped: overwrote " + amount + ".";
    else
        text += "Overwrote " + amount + ".";
    if (!result.workFolder.empty()) {
        // When clean-up failed, the user is told which folder to delete to get the space back.
        text += result.cleanUpFailed ? "\nThe fill could not all be removed: delete the folder " +
                                           ShownPath(result.workFolder) + " to free the space."
                                     : "\nThe fill was removed.";
    }
    AddList(text, "Not overwritten:", result.unreached);
    AddList(text, "Errors:", result.errors);
    return text;
}

}  // namespace crds

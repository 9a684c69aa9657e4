/*
 * Chooses the side-file folder in three steps: beside the executable when any of the four known
 * names exists there; else the installed folder reached from it; else the executable's folder.
 */
#include "gui/window/side_files_folder.h"

#include <system_error>

#include "gui/common/app_texts.h"

#ifndef CRDS_SIDE_FILES_FROM_BIN
#define CRDS_SIDE_FILES_FROM_BIN "../share/crds"
#endif

namespace crds {

namespace fs = std::filesystem;

namespace {

constexpr char kInstalledFolder[] = CRDS_SIDE_FILES_FROM_BIN;

bool HoldsSideFiles(const fs::path& folder) {
    std::error_code error;
    for (const char* name : {kHandCursorFile, kSkinFile, kSplashFolder, kSampleFolder}) {
        // An error while looking counts as the name being absent.
        if (fs::exists(folder / name, error))
            return true;
    }
    return false;
}

}  // namespace

fs::path SideFilesFolder(const fs::path& executableFolder) {
    if (HoldsSideFiles(executableFolder))
        return executableFolder;
    const fs::path installed =
        (executableFolder / fs::path(kInstalledFolder).make_preferred()).lexically_normal();
    std::error_code error;
    if (fs::is_directory(installed, error))
        return installed;
    return executableFolder;
}

}  // namespace crds

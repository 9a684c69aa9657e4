#pragma once
// A deletion run as a kill leaves it, made without killing anything: its record written,
// its first file gone, its second renamed to its scrambled name and partly overwritten,
// its third never reached, and a bystander beside them that the run never listed. The
// records go to the test's own state folder.

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "files/deletion/run_record.h"

namespace crds::test {

inline const std::string kKilledRunMarker = "MARKER-OF-THE-CONTENT-";

// What each of the run's files held.
inline std::string KilledRunContent() {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += kKilledRunMarker + std::to_string(i) + "\n";
    return text;
}

struct KilledRun {
    explicit KilledRun(const TempFolder& temp) : state(temp / "state") {
#ifdef _WIN32
        _putenv_s("LOCALAPPDATA", state.string().c_str());
#else
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
#endif
        notStarted = temp.file("d/later.txt", KilledRunContent());
        const std::filesystem::path half = temp.file("d/half.txt", KilledRunContent());
        const std::filesystem::path gone = temp.file("d/gone.txt", KilledRunContent());
        bystander = temp.file("d/bystander.txt", KilledRunContent());
        std::vector<FileInFolder> files;
        for (const auto& path : {gone, half, notStarted})
            files.push_back(FileInFolder{nullptr, path.filename(), path});
        const std::vector<RecordedFile> recorded = LookUpFiles(files);
        auto record = RunRecord::Begin(recorded, std::chrono::system_clock::now());
        std::filesystem::remove(gone);
        left = temp / "d" / recorded[1].scrambled;
        std::filesystem::rename(half, left);
        std::fstream part(left, std::ios::in | std::ios::out | std::ios::binary);
        part << std::string(4096, '\0');
        // The record object goes without End, as a killed run's does: its file stays.
    }

    std::vector<std::filesystem::path> Records() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(state / "crds"))
            found.push_back(entry.path());
        return found;
    }

    std::filesystem::path state, notStarted, bystander, left;
};

}  // namespace crds::test

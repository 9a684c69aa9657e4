#include "files/report/report_file.h"

#include <cstdint>

#include "platform/file_io.h"
#include "platform/folder_entries.h"
#include "platform/folder_handle.h"

namespace crds {

NewReportFile::NewReportFile(const std::filesystem::path& path)
    : path_(path), file_(CreateNewFile(path)) {}

NewReportFile::~NewReportFile() = default;

void NewReportFile::Write(const std::string& text) {
    const std::unique_ptr<OpenFile> file = std::move(file_);
    file->Write(0, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    file->Flush();
    file->Close();
    // The new name reaches the disk with its folder; the folder is the one the name
    // was made in unless somebody moved things about meanwhile, and then only this
    // flush is lost, never the report.
    platform::FlushFolder(*FolderHandle::Open(path_.parent_path()));
}

}  // namespace crds

// PushButton9_Click, "Load Sample/Example Files": appends the files directly inside the
// Samples folder beside the program (subfolders ignored, no name left out), then offers
// to open that folder in the desktop's file manager. The question comes also when no
// sample was found.

#include "gui/commands/sample_files_command.h"

#include <QCoreApplication>
#include <filesystem>
#include <vector>

#include "files/walk/list_folder_files.h"
#include "gui/common/app_texts.h"
#include "gui/common/path_qstring.h"
#include "platform/runtime_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

// The names in the sample folder; a missing folder simply holds no samples.
std::vector<fs::path> SampleNames(const fs::path& folder) {
    try {
        return ListFolderFiles(folder, "*.*");
    } catch (const RuntimeError& error) {
        if (error.number() == ErrorNumber::PathNotFound ||
            error.number() == ErrorNumber::FileNotFound)
            return {};
        throw;
    }
}

const fs::path& NameAt(const std::vector<fs::path>& names, int index) {
    if (index < 1 || static_cast<std::size_t>(index) > names.size())
        RaiseSubscriptOutOfRange();
    return names[static_cast<std::size_t>(index) - 1];
}

}  // namespace

void LoadSampleFiles(const CommandContext& context) {
    NumberedHandler h = context.handler(QStringLiteral("PushButton9_Click"));
    // Program folder, separator, "Samples", separator: what every item starts with.
    const auto prefix = context.programFolder.native() + fs::path::preferred_separator +
                        fs::path(kSampleFolder).native() + fs::path::preferred_separator;

    std::vector<fs::path> names;
    h.line(100, [&] { names = SampleNames(context.programFolder / kSampleFolder); });
    h.loop(
        102,
        [&] {
            return LoopRange{1, static_cast<int>(names.size())};
        },
        104,
        [&](int i) {
            h.line(104,
                   [&] { context.list.append(PathToQString(prefix + NameAt(names, i).native())); });
        });
    if (h.lineIf(106, [&] {
            return context.ui.messageBox(context.window.owner(),
                                         QCoreApplication::translate(
                                             "crds::SampleFiles",
                                             "Would you like this software to open the folder "
                                             "where these sample files are stored (so that you "
                                             "can view them before working with them)?"),
                                         ApplicationTitle(), UiServices::Icon::None,
                                         UiServices::Buttons::YesNo,
                                         UiServices::Answer::Yes) == UiServices::Answer::Yes;
        })) {
        h.line(108, [&] { context.ui.openFolder(PathToQString(prefix)); });
    }
}

}  // namespace crds

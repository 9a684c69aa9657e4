// PushButton3_Click, "Add All File(s) In Folder": asks for an extension and a folder,
// then appends every file of the folder's tree whose name matches "*." + extension,
// folder by folder in the breadth-first order of CollectSubfolders, names beginning with
// '~' left out, each path with the drive-root repair.
//
// The window is busy (hourglass, commands refused) from the walk's start to its end, and
// stays responsive meanwhile: the walk yields through a WalkPump. A folder that cannot be
// read is reported and skipped; the rest of the tree is still walked and listed.

#include "gui/commands/add_folder_command.h"

#include <QCoreApplication>
#include <QDir>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "files/walk/collect_subfolders.h"
#include "files/walk/list_folder_files.h"
#include "gui/commands/drive_root_repair.h"
#include "gui/commands/list_appender.h"
#include "gui/commands/walk_pump.h"
#include "gui/common/app_texts.h"
#include "gui/common/busy_scope.h"
#include "gui/common/path_qstring.h"
#include "platform/path_text.h"
#include "platform/runtime_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

template <class Item>
const Item& ItemAt(const std::vector<Item>& items, int index, int lowerBound) {
    const int offset = index - lowerBound;
    if (offset < 0 || static_cast<std::size_t>(offset) >= items.size())
        RaiseSubscriptOutOfRange();
    return items[static_cast<std::size_t>(offset)];
}

}  // namespace

void AddFolderFiles(const CommandContext& context) {
    NumberedHandler h = context.handler(QStringLiteral("PushButton3_Click"));
    QWidget* owner = context.window.owner();

    QString extension;
    h.line(100, [&] {
        extension = context.ui.inputBox(
            owner,
            QCoreApplication::translate("crds::AddFolder",
                                        "Enter file extension to load:\r\r(* for all files, "
                                        "txt for all txt files, doc for all doc files, etc.)"),
            ApplicationTitle(), QStringLiteral("*"));
    });
    if (h.leaveIf(102, [&] { return extension.isEmpty(); }))
        return;

    QString folder;
    h.line(104, [&] {
        folder = context.ui.pickFolder(
            owner, QCoreApplication::translate("crds::AddFolder", "Please select folder:"));
    });
    if (h.leaveIf(106, [&] { return folder.isEmpty(); }))
        return;

    ListAppender appender(context.list);
    WalkPump pump(
        context.pump, [&] { appender.flush(); }, [&] { return context.window.quitRequested(); });
    std::unique_ptr<BusyScope> busy;  // from 112 to 136
    h.line(112, [&] { busy = std::make_unique<BusyScope>(context.window); });

    FolderList folders;
    h.line(114, [&] { folders.emplace_back(FolderEntry(QStringToPath(folder))); });

    // Folders that could not be listed, reported once: their files are not listed again.
    std::set<fs::path::string_type> unreadable;
    bool stopped = false;
    h.line(116, [&] {
        try {
            CollectSubfolders(folders, true, pump.callback(),
                              [&](const fs::path& entry, const RuntimeError& error) {
                                  unreadable.insert(entry.native());
                                  appender.flush();
                                  h.report(116, QString::fromLocal8Bit(error.description()));
                              });
        } catch (const WalkStopped&) {
            stopped = true;
        }
    });
    if (stopped)
        return;

    const std::string pattern = "*." + extension.toStdString();
    const QChar separator = QDir::separator();
    fs::path::string_type f;  // the folder being listed, without its trailing separator
    QString fText;            // the same, as list text
    QString path;
    std::vector<fs::path> names;
    h.loop(
        118,
        [&] {
            return LoopRange{0, static_cast<int>(folders.size()) - 1};
        },
        134,
        [&](int i) {
            h.line(120, [&] {
                f = ItemAt(folders, i, 0).native();
                f.pop_back();
                fText = PathToQString(f);
            });
            // A listing that fails lists nothing here, rather than the previous
            // folder's names under this folder.
            names.clear();
            h.line(122, [&] {
                if (unreadable.count(f + fs::path::preferred_separator) == 0)
                    names = ListFolderFiles(f, pattern);
            });
            h.loop(
                124,
                [&] {
                    return LoopRange{1, static_cast<int>(names.size())};
                },
                134,
                [&](int j) {
                    if (h.leaveIf(126, [&] { return ItemAt(names, j, 1).native().front() == '~'; }))
                        return;
                    h.line(128,
                           [&] { path = fText + separator + PathToQString(ItemAt(names, j, 1)); });
                    h.line(132, [&] { appender.add(RepairDriveRoot(path)); });
                });
            try {
                pump();
            } catch (const WalkStopped&) {
                return false;
            }
            return true;
        });
    appender.flush();
    h.line(136, [&] {
        busy.reset();
        if (!context.window.isBusy())
            context.window.setMousePointer(MousePointer::Default);
    });
}

}  // namespace crds

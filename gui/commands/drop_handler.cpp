// Drops on the file list. A dropped file is appended unchanged; a dropped folder adds
// every file of its tree (pattern "*.*", breadth-first, names beginning with '~' left
// out, no drive-root repair). The items are handled in the drag's order.
//
// The drop runs under an error trap of its own, named "ListView1_OLEDragDrop", with
// these statements:
//   100  For each dropped item (108: Next)
//   102  take its local path and tell a folder from a file
//   104  walk the folder (a folder inside it that cannot be read is reported as 104)
//   106  append the file
// A failure shows the error report and the remaining items are still handled. A hidden
// folder is walked like any other. A link is appended as itself, never followed; FIFOs,
// sockets and devices are left out, since nothing good comes of rewriting them. The
// paths given to the program at start-up take the same road (DropPathsOnList).

#include "gui/commands/drop_handler.h"

#include <QDir>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include "files/walk/collect_tree_files.h"
#include "gui/commands/list_appender.h"
#include "gui/commands/walk_pump.h"
#include "gui/common/busy_scope.h"
#include "gui/common/path_qstring.h"
#include "platform/runtime_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

enum class Dropped { File, Folder, Nothing };

// What a dropped path is, from the path itself (a link is not followed). A path that
// cannot be examined (gone since the drag began, say) is listed as given, as any file.
Dropped Examine(const QString& path) {
    if (path.isEmpty())
        return Dropped::Nothing;
    std::error_code ec;
    switch (fs::symlink_status(QStringToPath(path), ec).type()) {
        case fs::file_type::directory:
            return Dropped::Folder;
        case fs::file_type::fifo:
        case fs::file_type::socket:
        case fs::file_type::block:
        case fs::file_type::character:
            return Dropped::Nothing;
        default:
            return Dropped::File;
    }
}

const QUrl& UrlAt(const QList<QUrl>& urls, int index) {
    if (index < 1 || index > urls.size())
        RaiseSubscriptOutOfRange();
    return urls[index - 1];
}

}  // namespace

bool DragHasFileList(const QMimeData& data) {
    if (!data.hasUrls())
        return false;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}

namespace {

// The drop's statements over `count` items; `pathAt(j)` gives item j's local path (1 to
// count), or an empty string for an item that names no local file.
void AddDroppedItems(const CommandContext& context, int count,
                     const std::function<QString(int)>& pathAt) {
    NumberedHandler h = context.handler(QStringLiteral("ListView1_OLEDragDrop"));
    BusyScope busy(context.window);
    ListAppender appender(context.list);
    WalkPump pump(
        context.pump, [&] { appender.flush(); }, [&] { return context.window.quitRequested(); });
    TreeWalk walk{pump.callback(), [&](const fs::path&, const RuntimeError& error) {
                      appender.flush();
                      h.report(104, QString::fromLocal8Bit(error.description()));
                  }};

    h.loop(
        100,
        [&] {
            return LoopRange{1, count};
        },
        108,
        [&](int j) {
            QString p;
            Dropped what = Dropped::Nothing;
            if (!h.line(102, [&] {
                    p = pathAt(j);
                    what = Examine(p);
                }))
                return true;
            bool stopped = false;
            switch (what) {
                case Dropped::Folder:
                    h.line(104, [&] {
                        try {
                            WalkTreeFiles(QStringToPath(p), "*", walk, [&](fs::path&& file) {
                                appender.add(PathToQString(file));
                            });
                        } catch (const WalkStopped&) {
                            stopped = true;
                        }
                    });
                    break;
                case Dropped::File:
                    h.line(106, [&] { appender.add(p); });
                    break;
                case Dropped::Nothing:
                    break;
            }
            return !stopped;
        });
}

}  // namespace

void DropOnList(const CommandContext& context, const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    AddDroppedItems(context, static_cast<int>(urls.size()), [&urls](int j) {
        const QUrl& url = UrlAt(urls, j);
        if (!url.isLocalFile())
            return QString();  // not a file: nothing to add
        return QDir::toNativeSeparators(url.toLocalFile());
    });
}

void DropPathsOnList(const CommandContext& context, const QStringList& paths) {
    AddDroppedItems(context, static_cast<int>(paths.size()), [&paths](int j) {
        if (j < 1 || j > paths.size())
            RaiseSubscriptOutOfRange();
        return paths[j - 1];
    });
}

}  // namespace crds

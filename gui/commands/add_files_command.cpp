// PushButton1_Click, "Add File(s)": the open-file dialog with multiple selection; its
// result (one full path, or the folder and the names joined by NUL characters) is split
// and every chosen file is appended to the list, in the order the dialog gives.

#include "gui/commands/add_files_command.h"

#include <QChar>
#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include "gui/commands/drive_root_repair.h"
#include "platform/runtime_error.h"

namespace crds {

namespace {

// The open-file dialog's properties as the handler sets them before showing it.
struct OpenFileDialog {
    QString fileName;
    // Explorer style, long names, multiple selection, read-only box ticked. The Qt dialog
    // always is of that kind and has no read-only box (whose state nothing ever read), so
    // the flags are kept for the record and not passed on.
    unsigned flags = 0;
    QString title;
    QString filter;
};

constexpr unsigned kOpenFileFlags = 0x200000 | 0x80000 | 0x200 | 0x1;

// The split result as an array indexed from 0; before a split there is no array.
const QString& PartAt(const QStringList& parts, int index) {
    if (index < 0 || index >= parts.size())
        RaiseSubscriptOutOfRange();
    return parts[index];
}

int UpperBound(const QStringList& parts) {
    if (parts.isEmpty())
        RaiseSubscriptOutOfRange();
    return static_cast<int>(parts.size()) - 1;
}

}  // namespace

void AddFiles(const CommandContext& context) {
    NumberedHandler h = context.handler(QStringLiteral("PushButton1_Click"));
    OpenFileDialog dialog;

    h.line(104, [&] { dialog.fileName.clear(); });
    h.line(106, [&] { dialog.flags = kOpenFileFlags; });
    h.line(108, [&] {
        dialog.title = QCoreApplication::translate(
            "crds::AddFiles", "Add File(s) - Hold Ctrl or Shift to select multiple files");
    });
    h.line(110, [&] {
        dialog.filter = QCoreApplication::translate("crds::AddFiles", "All Files") +
                        QStringLiteral(" (*.*)|*.*|");
    });
    h.line(112, [&] {
        dialog.fileName =
            context.ui.openFileDialog(context.window.owner(), dialog.title, dialog.filter);
    });
    if (h.leaveIf(114, [&] { return dialog.fileName.isEmpty(); }))
        return;

    QStringList parts;
    QString path;
    h.line(116, [&] { parts = dialog.fileName.split(QChar(u'\0')); });

    if (h.lineIf(118, [&] { return UpperBound(parts) == 0; })) {
        // One file: listed as the dialog gives it.
        h.line(120, [&] { path = PartAt(parts, 0); });
        h.line(122, [&] { context.list.append(path); });
        return;
    }
    if (h.lineIf(124, [&] { return UpperBound(parts) >= 1; })) {
        int first = 0;
        int last = 0;
        h.line(126, [&] { first = 0 + 1; });
        h.line(128, [&] { last = UpperBound(parts); });
        h.loop(
            134,
            [&] {
                return LoopRange{first, last};
            },
            142,
            [&](int i) {
                h.line(136,
                       [&] { path = PartAt(parts, 0) + QDir::separator() + PartAt(parts, i); });
                h.line(138, [&] { path = RepairDriveRoot(path); });
                h.line(140, [&] { context.list.append(path); });
            });
    }
}

}  // namespace crds

#pragma once
// Drops on the file list: dropped files are appended, dropped folders walked.

#include <QStringList>

#include "gui/commands/command_context.h"

class QMimeData;

namespace crds {

// Whether a drag can be dropped on the list: only a drag that carries a file list, that
// is, at least one address of a local file or folder.
bool DragHasFileList(const QMimeData& data);

// Appends the dropped files and the files of the dropped folders' trees, in the drag's
// order, holding the window busy meanwhile (see drop_handler.cpp).
void DropOnList(const CommandContext& context, const QMimeData& data);

// The same for full local paths given as text (the program's start-up arguments): each
// is handled exactly as a dropped file or folder with that path.
void DropPathsOnList(const CommandContext& context, const QStringList& paths);

}  // namespace crds

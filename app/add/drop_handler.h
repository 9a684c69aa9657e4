#pragma once
// Drops on the file list: dropped files are appended, dropped folders walked.

#include "app/command_context.h"

class QMimeData;

namespace crds {

// Whether a drag can be dropped on the list: only a drag that carries a file list.
bool DragHasFileList(const QMimeData& data);

void DropOnList(const CommandContext& context, const QMimeData& data);

}  // namespace crds

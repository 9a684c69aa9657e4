#include "app/add/drop_handler.h"

#include <QMimeData>

namespace crds {

bool DragHasFileList(const QMimeData& data) {
    return data.hasUrls();
}

// Handling the dropped files and folders comes later.
void DropOnList(const CommandContext& /*context*/, const QMimeData& /*data*/) {}

}  // namespace crds

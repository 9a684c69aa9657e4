/*
 * Converts a list item's text to a path, repairs its drive root, and converts it back.
 */
#include "gui/commands/drive_root_repair.h"

#include "files/walk/drive_root_repair.h"
#include "gui/common/path_qstring.h"

namespace crds {

QString RepairDriveRoot(QString path) {
    return PathToQString(RepairDriveRoot(QStringToPath(path).native()));
}

}  // namespace crds

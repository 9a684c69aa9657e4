#pragma once
// The drive-root repair (files/walk/drive_root_repair.h) of a list item's text.

#include <QString>

namespace crds {

QString RepairDriveRoot(QString path);

}  // namespace crds

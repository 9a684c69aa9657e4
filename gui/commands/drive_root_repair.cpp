#include "gui/commands/drive_root_repair.h"

namespace crds {

QString RepairDriveRoot(QString path) {
#ifdef _WIN32
    path.replace(QStringLiteral(":\\\\"), QStringLiteral(":\\"), Qt::CaseSensitive);
#else
    if (path.startsWith(QLatin1String("//")))
        path.remove(0, 1);
#endif
    return path;
}

}  // namespace crds

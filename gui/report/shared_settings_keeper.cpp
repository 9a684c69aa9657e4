/*
 * Snapshots Qt's shared settings file on construction and restores it on destruction. The
 * destructor removes a file that was absent, leaves unchanged bytes alone, and otherwise rewrites
 * the saved content.
 */
#include "gui/report/shared_settings_keeper.h"

#include <QFile>
#include <QSettings>

namespace crds {

QString SharedSettingsKeeper::SettingsFile() {
    return QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
}

SharedSettingsKeeper::SharedSettingsKeeper() : file_(SettingsFile()) {
    QFile file(file_);
    existed_ = file.exists();
    if (existed_ && file.open(QIODevice::ReadOnly))
        content_ = file.readAll();
}

SharedSettingsKeeper::~SharedSettingsKeeper() {
    QFile file(file_);
    if (!existed_) {
        file.remove();
        return;
    }
    // Compared first so an unchanged file is not rewritten.
    if (file.open(QIODevice::ReadOnly) && file.readAll() == content_)
        return;
    file.close();
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content_);
}

}  // namespace crds

/*
 * Each call opens the store anew, so the next GetSetting reads what SaveSetting wrote, and sync
 * puts it on disk at once.
 */
#include "gui/common/settings_store.h"

#include <QSettings>

namespace crds {

QString GetSetting(const QString& key, const QString& defaultValue) {
    const QSettings settings(kSettingsApplication, kSettingsSection);
    return settings.value(key, defaultValue).toString();
}

void SaveSetting(const QString& key, const QString& value) {
    QSettings settings(kSettingsApplication, kSettingsSection);
    settings.setValue(key, value);
    settings.sync();
}

}  // namespace crds

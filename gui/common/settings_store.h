#pragma once
// The per-user settings store: GetSetting / SaveSetting under the application "Quillmark"
// and the section "Completely Remove Documents From Storage Drives".
// QSettings names a store by organization and application, so the application name
// becomes the organization and the section the application: on Linux the value lands in
// ~/.config/Quillmark/Completely Remove Documents From Storage Drives.conf, on Windows
// under HKCU\Software\Quillmark\Completely Remove Documents From Storage Drives.

#include <QString>

namespace crds {

inline constexpr char kSettingsApplication[] = "Quillmark";
inline constexpr char kSettingsSection[] = "Completely Remove Documents From Storage Drives";

// The splash's only value: "1" hides the splash at the next start, "0" or absent shows it.
inline constexpr char kShowAgainKey[] = "ShowAgain";

QString GetSetting(const QString& key, const QString& defaultValue);
// Written through to the store at once (a crash right after a click keeps the choice).
void SaveSetting(const QString& key, const QString& value);

}  // namespace crds

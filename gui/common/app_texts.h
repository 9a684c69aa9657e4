#pragma once
// The program's own texts and addresses, kept in one place because several windows and
// commands quote them exactly.

#include <QCoreApplication>
#include <QString>

namespace crds {

// Caption of the main window and title text of the splash.
inline constexpr char kProductTitle[] =
    QT_TRANSLATE_NOOP("crds", "Completely Remove Documents From Storage Drives");
// Title of message and input boxes that name no title of their own.
inline constexpr char kApplicationTitle[] =
    QT_TRANSLATE_NOOP("crds", "Completely Remove Documents From Storage");

// The two titles in the window's language.
inline QString ProductTitle() {
    return QCoreApplication::translate("crds", kProductTitle);
}
inline QString ApplicationTitle() {
    return QCoreApplication::translate("crds", kApplicationTitle);
}

// Quoted at the end of every error report.
inline constexpr char kSupportAddress[] = "support@quillmark.example";

// Side files, relative to the program folder.
inline constexpr char kHandCursorFile[] = "HAND-M.CUR";
inline constexpr char kSkinFile[] = "x/o.cjs";
inline constexpr char kSplashFolder[] = "Splash";
inline constexpr char kSampleFolder[] = "Samples";

}  // namespace crds

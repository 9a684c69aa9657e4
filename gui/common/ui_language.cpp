/*
 * Installs the program's translator and, only once that worked, Qt's base translator in the same
 * language; the destructor removes just the ones that were installed.
 */
#include "gui/common/ui_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace crds {

UiLanguage::UiLanguage(const QLocale& locale) {
    // Tries each of the locale's languages in turn ("de_AT" finds crds_de.qm).
    if (!crds_.load(locale, QStringLiteral("crds"), QStringLiteral("_"),
                    QString::fromLatin1(kTranslationsResource)))
        return;
    crdsInstalled_ = QCoreApplication::installTranslator(&crds_);
    if (!crdsInstalled_)
        return;
    // The loaded file's language is cut to its code before the underscore, "de_DE" giving "de",
    // which then picks qtbase's file for that language.
    language_ = QLocale(crds_.language()).name().section(QLatin1Char('_'), 0, 0);
    if (qt_.load(QLocale(language_), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qtInstalled_ = QCoreApplication::installTranslator(&qt_);
}

UiLanguage::~UiLanguage() {
    if (qtInstalled_)
        QCoreApplication::removeTranslator(&qt_);
    if (crdsInstalled_)
        QCoreApplication::removeTranslator(&crds_);
}

}  // namespace crds

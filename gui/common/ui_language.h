#pragma once
// The window's language, chosen once at start from the system's (QLocale::system(): LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG): the translations compiled into the program (German, French,
// Spanish) and, in the same language, Qt's own for its standard buttons and dialogs when
// they are installed (qt6-translations-l10n). A language crds has no translation for keeps
// the window wholly English, Qt's buttons included, rather than mixing two languages.
// What the program prints on the terminal, and every file it writes, stays English.

#include <QLocale>
#include <QString>
#include <QTranslator>

namespace crds {

// Installs the translators for `locale` while it lives; the texts shown meanwhile are
// translated when they are made, so it is set up before the window is built.
class UiLanguage {
public:
    explicit UiLanguage(const QLocale& locale = QLocale::system());
    ~UiLanguage();
    UiLanguage(const UiLanguage&) = delete;
    UiLanguage& operator=(const UiLanguage&) = delete;

    // The translation's language ("de", "fr", "es"); empty for English.
    QString language() const { return language_; }
    // Whether Qt's own translation in that language was found too.
    bool qtTranslated() const { return qtInstalled_; }

private:
    QTranslator crds_;
    QTranslator qt_;
    QString language_;
    bool crdsInstalled_ = false;
    bool qtInstalled_ = false;
};

// Where the compiled translations live among the program's resources.
inline constexpr char kTranslationsResource[] = ":/crds/translations";

}  // namespace crds

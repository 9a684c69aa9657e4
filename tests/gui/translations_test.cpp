// The window in German, French and Spanish: the translation chosen by the locale, the
// captions it gives the window, every caption fitting its control, and the .ts files
// complete (every message translated, placeholders kept, one mnemonic per caption, none
// twice in a window) and in step with the sources.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <set>

#include "gui/commands/run_texts.h"
#include "gui/common/app_texts.h"
#include "gui/common/ui_language.h"
#include "gui/splash/splash.h"
#include "gui/window/file_list_view.h"
#include "gui/window/form1.h"
#include "support/add_window.h"
#include "support/scripted_ui_services.h"
#include "support/test_window.h"

namespace crds {
namespace {

using test::QuietOptions;
using test::ScriptedUiServices;
using test::TestProgramFolder;

// CRDS_TEST_SOURCE_DIR is a string macro, joined to the literal at compile time.
QString TranslationsFolder() {
    return QStringLiteral(CRDS_TEST_SOURCE_DIR "/gui/translations");
}

// The window's captions in one language: the five buttons as built, and the destroy
// button while a run goes.
struct Captions {
    // All fields are UTF-8 literals; locale is given to QLocale, and the captions keep their &
    // mnemonic markers.
    const char* locale;
    const char* language;  // what UiLanguage reports; empty for English
    const char* title;
    const char* addFiles;
    const char* addFolder;
    const char* destroy;
    const char* stop;
    const char* clearList;
    const char* loadSamples;
    const char* header;
    const char* hideSplash;
    const char* done;  // the closing message of a run that destroyed everything
};

// One row per language; the English row has an empty language, meaning no translation is loaded.
const Captions kCaptions[] = {
    {"en_US", "", "Completely Remove Documents From Storage Drives", "&Add File(s)",
     "Add All File(s) In &Folder", "&Start Deleting File(s)", "&Stop", "&Clear List",
     "&Load Sample/Example Files", "File(s)", "Hide this at next startup", "Done."},
    {"de_DE", "de", "Dokumente vollständig von Speicherlaufwerken entfernen",
     "&Datei(en) hinzufügen", "Ganzen &Ordner hinzufügen", "Löschen der Datei(en) &starten",
     "&Anhalten", "&Liste leeren", "&Beispieldateien laden", "Datei(en)",
     "Beim nächsten Start &ausblenden", "Fertig."},
    {"fr_FR", "fr", "Supprimer complètement les documents des supports de stockage",
     "&Ajouter des fichiers", "Ajouter tout un &dossier", "Lancer la &suppression des fichiers",
     "A&rrêter", "&Vider la liste", "Charger les fichiers d’&exemple", "Fichier(s)",
     "&Masquer au prochain démarrage", "Terminé."},
    {"es_ES", "es", "Eliminar por completo documentos de unidades de almacenamiento",
     "&Añadir archivo(s)", "Añadir &carpeta completa", "&Iniciar el borrado de archivo(s)",
     "&Detener", "&Vaciar lista", "Cargar archivos de &ejemplo", "Archivo(s)",
     "&Ocultar en el próximo inicio", "Terminado."},
};

// Prints only the locale, so gtest failure messages name the parameter briefly.
void PrintTo(const Captions& captions, std::ostream* out) {
    *out << captions.locale;
}

class TranslatedWindow : public ::testing::TestWithParam<Captions> {
protected:
    void SetUp() override { test::WipeSettings(); }

    static QPushButton* button(Form1& form, const char* name) {
        return form.findChild<QPushButton*>(name);
    }
};

TEST_P(TranslatedWindow, ShowsTheLanguagesCaptions) {
    const Captions& c = GetParam();
    // A UiLanguage installs its translation for as long as it lives; the UiLanguage test shows
    // English returning once it is gone. It is created before the Form1, so the window is built in
    // that language.
    const UiLanguage language{QLocale(QString::fromLatin1(c.locale))};
    EXPECT_EQ(language.language(), QString::fromUtf8(c.language));

    ScriptedUiServices ui;
    TestProgramFolder folder(true);
    Form1 form(ui, QuietOptions(folder.path()));
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(form.fileList().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString::fromUtf8(c.header));
    const std::pair<const char*, const char*> buttons[] = {{"PushButton1", c.addFiles},
                                                           {"PushButton3", c.addFolder},
                                                           {"PushButton2", c.destroy},
                                                           {"PushButton8", c.clearList},
                                                           {"PushButton9", c.loadSamples}};
    for (const auto& [name, text] : buttons) {
        SCOPED_TRACE(name);
        ASSERT_NE(button(form, name), nullptr);
        EXPECT_EQ(button(form, name)->text(), QString::fromUtf8(text));
    }
    // beginRun changes the destroy button's caption to Stop, and endRun restores the original
    // caption.
    form.beginRun();
    EXPECT_EQ(button(form, "PushButton2")->text(), QString::fromUtf8(c.stop));
    form.endRun();
    EXPECT_EQ(button(form, "PushButton2")->text(), QString::fromUtf8(c.destroy));

    auto* check = form.splash().findChild<QCheckBox*>("Check1");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), QString::fromUtf8(c.hideSplash));

    // With an empty RunSummary the closing message is only the language's "Done." sentence.
    EXPECT_EQ(DoneMessage(RunSummary{}, TranslatedClosingTexts()), c.done);
}

// The text's width against the room the style leaves inside the control, as the control
// draws it (the mnemonic's & takes no room): a caption that would be cut fails.
TEST_P(TranslatedWindow, EveryCaptionFitsItsControl) {
    const Captions& c = GetParam();
    const UiLanguage language{QLocale(QString::fromLatin1(c.locale))};
    ScriptedUiServices ui;
    TestProgramFolder folder(true);
    Form1 form(ui, QuietOptions(folder.path()));

    // Two checks per button. The text, measured with TextShowMnemonic so the & takes no width,
    // must fit SE_PushButtonContents, the room the style leaves inside the button. The size hint
    // must not exceed the button's actual width.
    const auto fits = [](QPushButton* b) {
        SCOPED_TRACE(b->text().toStdString());
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        const int room =
            b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b).width();
        const int text = QFontMetrics(b->font()).size(Qt::TextShowMnemonic, b->text()).width();
        EXPECT_LE(text, room);
        EXPECT_LE(b->sizeHint().width(), b->width());
    };
    // All buttons as built, then the destroy button again under its Stop caption, which only
    // exists during a run.
    for (QPushButton* b : form.findChildren<QPushButton*>())
        fits(b);
    form.beginRun();
    fits(button(form, "PushButton2"));
    form.endRun();

    auto* check = form.splash().findChild<QCheckBox*>("Check1");
    ASSERT_NE(check, nullptr);
    // The side files make start-up show the splash, so the checkbox belongs to a splash that has
    // really been shown.
    ASSERT_TRUE(form.startUp().splashShown);
    EXPECT_LE(check->sizeHint().width(), check->width()) << check->text().toStdString();
}

// Test names end with the locale, for example
// Languages/TranslatedWindow/ShowsTheLanguagesCaptions/de_DE.
INSTANTIATE_TEST_SUITE_P(Languages, TranslatedWindow, ::testing::ValuesIn(kCaptions),
                         [](const auto& info) { return std::string(info.param.locale); });

// Regional variants map to their base language; it_IT, C and en_GB stay English with no Qt
// translation. The inner block limits the UiLanguage's life, so the checks after it see English
// again.
TEST(UiLanguage, FollowsTheLocaleAndLeavesOthersEnglish) {
    const struct {
        const char* locale;
        const char* language;
    } cases[] = {
        {"de_AT", "de"}, {"fr_CA", "fr"}, {"es_MX", "es"}, {"it_IT", ""}, {"C", ""}, {"en_GB", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        {
            const UiLanguage language{QLocale(QString::fromLatin1(c.locale))};
            EXPECT_EQ(language.language(), QString::fromLatin1(c.language));
            if (*c.language == '\0') {
                EXPECT_FALSE(language.qtTranslated());
                EXPECT_EQ(ApplicationTitle(), kApplicationTitle);
            } else {
                EXPECT_NE(ApplicationTitle(), kApplicationTitle);
                // Qt's own texts (Yes, No, Cancel) in the same language, where installed.
                const QString qtFile = QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                                       QStringLiteral("/qtbase_%1.qm").arg(c.language);
                // Qt's own translation is expected only when qtbase_<language>.qm exists in this
                // Qt's translations path, so the outcome depends on the installation.
                EXPECT_EQ(language.qtTranslated(), QFile::exists(qtFile));
                if (language.qtTranslated()) {
                    // The "&Yes" of the QPlatformTheme context serves as the probe for Qt's own
                    // texts.
                    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
                }
            }
        }
        // Gone with it: English again.
        EXPECT_EQ(ApplicationTitle(), kApplicationTitle);
        // After the UiLanguage is destroyed, Qt's own texts are untranslated again, just like the
        // application's.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
    }
}

// The sentences files/ builds the run's messages from: in English exactly those files/
// (and crds-cli) use, in another language each one translated.
template <class Texts, std::size_t N>
void ExpectEnglishAndTranslated(Texts (*translated)(), std::string Texts::*const (&fields)[N],
                                const std::set<std::string>& alike = {}) {
    // A default-constructed Texts holds the English sentences. With no UiLanguage alive,
    // translated() must match it field by field.
    const Texts english;
    const Texts window = translated();
    for (auto field : fields)
        EXPECT_EQ(window.*field, english.*field);
    for (const char* locale : {"de_DE", "fr_FR", "es_ES"}) {
        SCOPED_TRACE(locale);
        const UiLanguage language{QLocale(QString::fromLatin1(locale))};
        const Texts other = translated();
        for (auto field : fields) {
            SCOPED_TRACE(english.*field);
            // For each locale every field must differ from English, except sentences listed in
            // alike, which can be the same in every language.
            if (alike.count(english.*field) == 0) {
                EXPECT_NE(other.*field, english.*field);
            }
        }
    }
}

TEST(RunTexts, AreCrdsClisInEnglishAndTranslatedOtherwise) {
    std::string ClosingTexts::*const closing[] = {
        &ClosingTexts::done,
        &ClosingTexts::stoppedOne,
        &ClosingTexts::stoppedMany,
        &ClosingTexts::unwrittenOne,
        &ClosingTexts::unwrittenMany,
        &ClosingTexts::keptOne,
        &ClosingTexts::keptMany,
        &ClosingTexts::notDeletedOne,
        &ClosingTexts::notDeletedMany,
        &ClosingTexts::andMore,
        &ClosingTexts::notVerifiedOne,
        &ClosingTexts::notVerifiedMany,
        &ClosingTexts::notVerifiedOneNamed,
        &ClosingTexts::notVerifiedManyNamed,
        &ClosingTexts::flashNote,
    };
    ExpectEnglishAndTranslated(&TranslatedClosingTexts, closing);
    std::string KeptContentTexts::*const kept[] = {
        &KeptContentTexts::theFileIsOn, &KeptContentTexts::oneOfIsOn,
        &KeptContentTexts::manyOfAreOn, &KeptContentTexts::theFileCannot,
        &KeptContentTexts::oneOfCannot, &KeptContentTexts::manyOfCannot,
        &KeptContentTexts::copyOnWrite, &KeptContentTexts::logStructured,
        &KeptContentTexts::dataJournal, &KeptContentTexts::remote,
        &KeptContentTexts::userSpace,   &KeptContentTexts::kindNamed,
    };
    // The format "%1 (%2)" needs no translation, so it is exempt from the must-differ check.
    ExpectEnglishAndTranslated(&TranslatedKeptContentTexts, kept, {"%1 (%2)"});

    const UiLanguage german{QLocale(QStringLiteral("de_DE"))};
    RunSummary summary;
    // One path that was not deleted and nothing deleted; StoppedMessage must give exactly the
    // German text below.
    summary.notDeleted = {"/a"};
    EXPECT_EQ(StoppedMessage(summary, TranslatedClosingTexts()),
              "Angehalten. 0 Dateien wurden gelöscht.\n\n1 Datei konnte nicht gelöscht "
              "werden:\n/a");
    EXPECT_EQ(
        KeptContentWarning(
            {PlacementVerdict{OldContent::KeptElsewhere, KeptBecause::CopyOnWrite, "btrfs", {}}}, 2,
            TranslatedKeptContentTexts()),
        "1 der 2 Dateien liegt auf einem Copy-on-Write-Dateisystem (btrfs): ihr alter "
        "Inhalt bleibt auf dem Laufwerk.");
}

// One message of a .ts file; "\r" is kept as the file spells it, <byte value="xd"/>.
struct TsMessage {
    // translationType holds the translation element's type attribute; it is empty for a finished
    // message.
    QString context;
    QString source;
    QString translation;
    QString translationType;
    QString comment;
};

// Collects the current element's text up to its matching end tag. Character runs are joined, and
// each <byte value="xNN"/> becomes the character whose hex code follows the x. For example "xd"
// becomes "d" after mid(1), which is 13, '\r'.
QString ReadText(QXmlStreamReader& xml) {
    QString text;
    const QStringView element = xml.name();
    // The name is copied first, because the QStringView from name() refers to the reader's current
    // token, which changes as reading goes on.
    const QString end = element.toString();
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isCharacters())
            text += xml.text();
        else if (xml.isStartElement() && xml.name() == QLatin1String("byte"))
            text += QChar(xml.attributes().value(QLatin1String("value")).mid(1).toInt(nullptr, 16));
        else if (xml.isEndElement() && xml.name() == end)
            break;
    }
    return text;
}

// Walks the start elements in file order. <name> sets the current context, each <message> opens a
// new entry with that context, and the following source, extracomment and translation fill the
// last entry. The TS root's language attribute goes to *language.
std::vector<TsMessage> ReadTs(const QString& path, QString* language) {
    QFile file(path);
    // EXPECT rather than ASSERT, because this function returns a value; an unopenable file yields
    // no messages, which the caller's ASSERT then catches.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    std::vector<TsMessage> messages;
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("TS")) {
            *language = xml.attributes().value(QLatin1String("language")).toString();
        } else if (xml.name() == QLatin1String("name")) {
            // readElementText consumes the element through its end tag, so the loop continues
            // after it.
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            messages.push_back(TsMessage{context, {}, {}, {}, {}});
        } else if (xml.name() == QLatin1String("source")) {
            messages.back().source = ReadText(xml);
        } else if (xml.name() == QLatin1String("extracomment")) {
            messages.back().comment = ReadText(xml);
        } else if (xml.name() == QLatin1String("translation")) {
            messages.back().translationType =
                xml.attributes().value(QLatin1String("type")).toString();
            messages.back().translation = ReadText(xml);
        }
    }
    // Checked after the loop, so a malformed file reports the reader's error together with the
    // path.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// Only files named crds_*.ts count; other files in the folder are ignored.
QStringList TsFiles() {
    return QDir(TranslationsFolder()).entryList({QStringLiteral("crds_*.ts")}, QDir::Files);
}

// The placeholders %1..%99 in order of number, each as often as it occurs.
QStringList Placeholders(const QString& text) {
    QStringList found;
    static const QRegularExpression placeholder(QStringLiteral("%L?([0-9]{1,2})"));
    for (const QRegularExpressionMatch& m : placeholder.globalMatch(text))
        found.append(m.captured(1));
    found.sort();
    return found;
}

// The mnemonic letters of a caption: each single & (a doubled && is a plain &).
QString Mnemonics(const QString& caption) {
    QString letters;
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] != QLatin1Char('&'))
            letters += caption[i + 1].toLower();
        ++i;
    }
    return letters;
}

TEST(TranslationFiles, EveryMessageIsTranslatedWithItsPlaceholdersAndMnemonic) {
    const QStringList files = TsFiles();
    ASSERT_EQ(files, (QStringList{"crds_de.ts", "crds_es.ts", "crds_fr.ts"}));
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QString language;
        const std::vector<TsMessage> messages =
            ReadTs(TranslationsFolder() + '/' + name, &language);
        ASSERT_FALSE(messages.empty());
        // crds_de.ts holds German (de or de_DE), and is compiled into the program.
        const QString code = name.mid(5, name.size() - 8);
        // Only the part before '_' is compared, so the file may declare de or de_DE.
        EXPECT_EQ(language.section(QLatin1Char('_'), 0, 0), code);
        // The compiled .qm for this language must exist under kTranslationsResource.
        EXPECT_TRUE(
            QFile::exists(QStringLiteral("%1/crds_%2.qm").arg(kTranslationsResource, code)));

        // Letters already used, keyed by context, so a duplicate is only a failure within one
        // window.
        QMap<QString, QString> lettersByContext;  // every caption's letter, per window
        for (const TsMessage& m : messages) {
            SCOPED_TRACE((m.context + QStringLiteral(": ") + m.source).toStdString());
            EXPECT_EQ(m.translationType, QString()) << "unfinished, obsolete or vanished";
            EXPECT_FALSE(m.translation.trimmed().isEmpty());
            // Placeholders are compared as joined lists, so their numbers and counts must both
            // match.
            EXPECT_EQ(Placeholders(m.translation).join(QLatin1Char(' ')),
                      Placeholders(m.source).join(QLatin1Char(' ')));
            // Line breaks are part of the message's shape.
            EXPECT_EQ(m.translation.count(QLatin1Char('\r')), m.source.count(QLatin1Char('\r')));
            EXPECT_EQ(m.translation.count(QLatin1Char('\n')), m.source.count(QLatin1Char('\n')));
            // An extracomment starting with "caption" marks a control caption, which needs exactly
            // one mnemonic, unique in its context. Any other message must keep exactly the
            // source's mnemonics.
            if (m.comment.startsWith(QLatin1String("caption"))) {
                const QString letters = Mnemonics(m.translation);
                ASSERT_EQ(letters.size(), 1) << m.translation.toStdString();
                EXPECT_FALSE(lettersByContext[m.context].contains(letters))
                    << "mnemonic " << letters.toStdString() << " twice";
                lettersByContext[m.context] += letters;
            } else {
                EXPECT_EQ(Mnemonics(m.translation), Mnemonics(m.source));
            }
        }
    }
}

#ifdef CRDS_LUPDATE
// lupdate over the window's sources finds no text the .ts files lack and none they hold
// in vain: a new or changed text gets its translations with it.
TEST(TranslationFiles, HoldExactlyTheSourcesTexts) {
    // The sources scanned are the translations folder's parent.
    const QString sources = QDir(TranslationsFolder() + QStringLiteral("/..")).absolutePath();
    for (const QString& name : TsFiles()) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir temp;
        ASSERT_TRUE(temp.isValid());
        // lupdate rewrites a temporary copy, so the checked-in .ts file is never changed.
        const QString copy = temp.filePath(name);
        ASSERT_TRUE(QFile::copy(TranslationsFolder() + '/' + name, copy));
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        // "-locations none" keeps source locations out of the rewritten file; -I adds the test
        // source folder to the include path.
        lupdate.start(QStringLiteral(CRDS_LUPDATE),
                      {QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-I"),
                       QStringLiteral(CRDS_TEST_SOURCE_DIR), sources, QStringLiteral("-ts"), copy});
        ASSERT_TRUE(lupdate.waitForFinished(-1));
        ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAll().toStdString();

        QString language;
        for (const TsMessage& m : ReadTs(copy, &language)) {
            // After updating, a source text the file lacked comes back "unfinished"; any other
            // non-empty type marks a text no longer in the sources.
            if (m.translationType == QLatin1String("unfinished"))
                ADD_FAILURE() << "not in " << name.toStdString() << ": "
                              << (m.context + QStringLiteral(": ") + m.source).toStdString();
            else if (m.translationType != QString())
                ADD_FAILURE() << "no longer in the sources: "
                              << (m.context + QStringLiteral(": ") + m.source).toStdString();
        }
    }
}
#endif

}  // namespace
}  // namespace crds

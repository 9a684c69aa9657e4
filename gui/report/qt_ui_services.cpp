/*
 * Maps each UiServices call onto a stock Qt dialog or the desktop URL handler, converting between
 * the classic conventions callers use and Qt's. Texts pass through DisplayLineBreaks before a
 * label shows them. Classic '|' filters go through QtNameFilter into the dialogs built by
 * MakeOpenFileDialog and MakeSaveFileDialog, and the open dialog's selection is packed by
 * JoinChosenFiles into one NUL-joined string. Every file and folder dialog runs while a
 * SharedSettingsKeeper lives, so whatever Qt records in its shared settings is put back when the
 * method returns. Cancel in any dialog that returns text gives an empty string.
 */
#include "gui/report/qt_ui_services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "gui/report/shared_settings_keeper.h"

namespace crds {

QString DisplayLineBreaks(const QString& text) {
    QString display = text;
    // CR LF is replaced first so each pair becomes one LF; replacing lone CR first would turn
    // "\r\n" into two line breaks.
    display.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    display.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return display;
}

QString QtNameFilter(const QString& classicFilter) {
    const QStringList parts = classicFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read as description/patterns pairs, and `i + 1 < size` drops the empty part left
    // by a final '|': "All Files (*.*)|*.*|" splits into three parts and gives one pair.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // The description usually repeats the patterns in brackets; Qt reads its patterns
        // from there, so they are replaced by the Qt spelling.
        const qsizetype bracket = description.lastIndexOf(QLatin1Char('('));
        if (bracket >= 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(bracket).trimmed();
        // Empty pieces from ";;" or a trailing ';' are skipped, and a pair whose patterns are all
        // empty is left out entirely.
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        if (patterns.isEmpty())
            continue;
        // Example: "JSON Files (*.json)" with "*.json" gives "JSON Files (*.json)"; the filters
        // are then joined with ";;", the separator Qt expects between them.
        filters.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

QString JoinChosenFiles(const QStringList& files) {
    if (files.isEmpty())
        return {};
    if (files.size() == 1)
        return QDir::toNativeSeparators(files.first());
    // The folder comes from the first file only, so a file elsewhere comes out relative, such as
    // "../other/b.txt" in native separators.
    const QDir folder = QFileInfo(files.first()).absoluteDir();
    QStringList parts{QDir::toNativeSeparators(folder.absolutePath())};
    for (const QString& file : files)
        parts.append(QDir::toNativeSeparators(folder.relativeFilePath(file)));
    // Example: /d/a.txt and /d/b.txt give "/d", NUL, "a.txt", NUL, "b.txt", with no NUL after the
    // last name.
    return parts.join(QChar(u'\0'));
}

UiServices::Answer QtUiServices::messageBox(QWidget* owner, const QString& text,
                                            const QString& title, Icon icon, Buttons buttons,
                                            Answer defaultAnswer) {
    QMessageBox box(owner);
    box.setWindowTitle(title);
    // Plain text, so characters that look like markup are shown as typed.
    box.setTextFormat(Qt::PlainText);
    box.setText(DisplayLineBreaks(text));
    switch (icon) {
        case Icon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case Icon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
    }
    // Both YesNo kinds are questions; whether Save Report is added is decided separately below, so
    // it combines with either button set.
    const bool question = buttons == Buttons::YesNo || buttons == Buttons::YesNoSaveReport;
    if (question) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Any default other than Yes, including SaveReport, makes No the default; Escape answers
        // No.
        box.setDefaultButton(defaultAnswer == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    QPushButton* save = nullptr;
    // A click on the added button also ends exec, so it is recognised through clickedButton rather
    // than through exec's result.
    if (buttons == Buttons::OkSaveReport || buttons == Buttons::YesNoSaveReport)
        save = box.addButton(QCoreApplication::translate("crds::UiServices", "Save Report…"),
                             QMessageBox::ActionRole);
    const int result = box.exec();
    if (save != nullptr && box.clickedButton() == save)
        return Answer::SaveReport;
    // An Ok box answers Ok however it was closed, Escape included.
    if (!question)
        return Answer::Ok;
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

QString QtUiServices::inputBox(QWidget* owner, const QString& prompt, const QString& title,
                               const QString& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(owner, title, DisplayLineBreaks(prompt),
                                               QLineEdit::Normal, defaultText, &ok);
    // `ok` is false on Cancel, so Cancel and an accepted empty text both give an empty string.
    return ok ? text : QString();
}

std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* owner, const QString& title,
                                                const QString& filter) {
    auto dialog = std::make_unique<QFileDialog>(owner, title, QString(), QtNameFilter(filter));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setOption(QFileDialog::DontResolveSymlinks);
    return dialog;
}

QString QtUiServices::openFileDialog(QWidget* owner, const QString& title, const QString& filter) {
    const SharedSettingsKeeper keeper;  // outlives the dialog, which records where it was
    const std::unique_ptr<QFileDialog> dialog = MakeOpenFileDialog(owner, title, filter);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return JoinChosenFiles(dialog->selectedFiles());
}

std::unique_ptr<QFileDialog> MakeSaveFileDialog(QWidget* owner, const QString& title,
                                                const QString& filter,
                                                const QString& suggestedName) {
    auto dialog = std::make_unique<QFileDialog>(owner, title, QString(), QtNameFilter(filter));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setOption(QFileDialog::DontResolveSymlinks);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    // An empty suggestion leaves the name field as Qt starts it.
    if (!suggestedName.isEmpty())
        dialog->selectFile(suggestedName);
    return dialog;
}

QString QtUiServices::saveFileDialog(QWidget* owner, const QString& title, const QString& filter,
                                     const QString& suggestedName) {
    const SharedSettingsKeeper keeper;  // the dialog records where it was
    const std::unique_ptr<QFileDialog> dialog =
        MakeSaveFileDialog(owner, title, filter, suggestedName);
    // An accepted dialog with no selected file counts as cancel too.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog->selectedFiles().first());
}

QString QtUiServices::pickFolder(QWidget* owner, const QString& prompt) {
    const SharedSettingsKeeper keeper;  // the dialog records where it was browsing
    const QString folder = QFileDialog::getExistingDirectory(owner, prompt);
    // getExistingDirectory gives an empty string on cancel; a chosen folder comes back in native
    // separators.
    return folder.isEmpty() ? QString() : QDir::toNativeSeparators(folder);
}

bool QtUiServices::openUrl(const QString& url) {
    return QDesktopServices::openUrl(QUrl(url));
}

bool QtUiServices::openFolder(const QString& folder) {
    // fromLocalFile turns the plain path into a file URL, so characters such as '#' or spaces are
    // not read as URL syntax.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace crds

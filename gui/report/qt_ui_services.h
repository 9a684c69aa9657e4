#pragma once
// The real dialogs behind UiServices: QMessageBox, QInputDialog, the platform's open-file
// dialog with multiple selection, its folder dialog, and the desktop's URL handler.

#include <QStringList>
#include <memory>

#include "gui/report/ui_services.h"

class QFileDialog;

namespace crds {

class QtUiServices : public UiServices {
public:
    Answer messageBox(QWidget* owner, const QString& text, const QString& title, Icon icon,
                      Buttons buttons, Answer defaultAnswer) override;
    QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QString openFileDialog(QWidget* owner, const QString& title, const QString& filter) override;
    QString saveFileDialog(QWidget* owner, const QString& title, const QString& filter,
                           const QString& suggestedName) override;
    QString pickFolder(QWidget* owner, const QString& prompt) override;
    bool openUrl(const QString& url) override;
    bool openFolder(const QString& folder) override;
};

// Texts of the classic boxes break lines with CR LF or a lone CR; Qt's labels break at LF.
QString DisplayLineBreaks(const QString& text);

// A classic filter ("All Files (*.*)|*.*|") as a Qt name filter ("All Files (*)"). "*.*"
// becomes "*", so names without a dot are offered too, as the classic dialog does.
QString QtNameFilter(const QString& classicFilter);

// The open-file dialog as "Add File(s)" shows it: several existing files, the classic
// filter, and links listed as themselves (never resolved to their targets), as drops
// and folder walks list them; the desktop's own dialog, where there is one, is told the
// same. Modal to `owner` once shown.
std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* owner, const QString& title,
                                                const QString& filter);

// The save-file dialog as "Save Report…" shows it: one file, new or not (the caller
// refuses a name that is taken, so the dialog does not offer to replace it), the classic
// filter, links never resolved to their targets, `suggestedName` filled in.
std::unique_ptr<QFileDialog> MakeSaveFileDialog(QWidget* owner, const QString& title,
                                                const QString& filter,
                                                const QString& suggestedName);

// The dialog's FileName for the chosen files: one file gives its full path; several give
// their folder (no trailing separator unless a root), then each name, joined by NUL
// characters. A file outside the first one's folder is named relative to that folder.
QString JoinChosenFiles(const QStringList& files);

}  // namespace crds

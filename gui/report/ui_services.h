#pragma once
// Everything modal or shell-facing goes through this interface: the Qt
// implementation shows real dialogs; tests script the answers and record what was shown.

#include <QString>
#include <QStringList>

class QWidget;

namespace crds {

class UiServices {
public:
    enum class Icon { None, Question, Exclamation };
    // The SaveReport kinds add "Save Report…" beside OK or Yes and No (a run's closing
    // message, save_report.h); pressing it answers SaveReport.
    enum class Buttons { Ok, YesNo, OkSaveReport, YesNoSaveReport };
    enum class Answer { Ok, Yes, No, SaveReport };

    virtual ~UiServices() = default;

    // `defaultAnswer` is the button Enter presses (Ok for an Ok box). A question that
    // starts something long or destructive defaults to No, so that the Enter which
    // closes a message does not start it.
    virtual Answer messageBox(QWidget* owner, const QString& text, const QString& title, Icon icon,
                              Buttons buttons, Answer defaultAnswer) = 0;
    // The text typed, or an empty string for Cancel (as the classic input box does).
    virtual QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;
    // The dialog's FileName: one full path, or the folder then the names separated by
    // NUL characters; empty on cancel.
    virtual QString openFileDialog(QWidget* owner, const QString& title, const QString& filter) = 0;
    // The save-file dialog: the full path of the file chosen or named, or empty on cancel.
    // It asks nothing about a name that is taken: the caller never overwrites, and says so.
    virtual QString saveFileDialog(QWidget* owner, const QString& title, const QString& filter,
                                   const QString& suggestedName) = 0;
    // The chosen folder (no trailing separator except a root), or empty on cancel.
    virtual QString pickFolder(QWidget* owner, const QString& prompt) = 0;
    // Opens an address in the browser / a folder in the file manager. False on failure.
    virtual bool openUrl(const QString& url) = 0;
    virtual bool openFolder(const QString& folder) = 0;
};

}  // namespace crds

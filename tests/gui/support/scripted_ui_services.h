#pragma once
// A UiServices for tests: records every box, dialog and launch the program asks for, and
// answers from a script. Questions, input boxes and dialogs without a scripted answer
// fail the test (and answer No / Cancel); plain OK boxes need no answer. A box that
// offers "Save Report…" has it pressed while presses are scripted (pressSaveReport), and
// is otherwise answered as the same box without it.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "gui/report/ui_services.h"

namespace crds::test {

class ScriptedUiServices : public UiServices {
public:
    enum class Kind {
        MessageBox,
        InputBox,
        OpenFileDialog,
        SaveFileDialog,
        PickFolder,
        OpenUrl,
        OpenFolder
    };

    struct Shown {
        Kind kind;
        QString text;  // message text, input prompt, dialog title or prompt, URL or folder
        QString title;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        QString extra;  // input box default text, open-file or save-file filter
        QWidget* owner = nullptr;
        Answer defaultAnswer = Answer::Ok;  // the button Enter presses
    };

    // Answers, consumed in order by the calls of their kind.
    void answerMessage(Answer answer) { messageAnswers_.push_back(answer); }
    void answerInput(const QString& text) { inputAnswers_.push_back(text); }  // "" = Cancel
    void answerOpenFile(const QString& fileName) { fileAnswers_.push_back(fileName); }
    void answerSaveFile(const QString& path) { saveAnswers_.push_back(path); }  // "" = Cancel
    void pressSaveReport(int times = 1) { saveReportPresses_ += times; }
    void answerPickFolder(const QString& folder) { folderAnswers_.push_back(folder); }

    // What openUrl and openFolder report; a throwing launcher is tried with launchThrows.
    bool launchSucceeds = true;
    bool launchThrows = false;

    // Runs while a box or dialog is open (after it was recorded): lets a test act "during"
    // a modal box, for example try a second command.
    std::function<void(const Shown&)> whileShown;

    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<Shown> messageBoxes() const;
    QStringList messageTexts() const;
    QStringList launched(Kind kind) const;  // URLs or folders
    void forget() { shown_.clear(); }
    // True when every scripted answer was used.
    bool scriptDone() const;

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

private:
    void record(Shown shown);
    bool launch(Kind kind, const QString& target);

    std::vector<Shown> shown_;
    std::deque<Answer> messageAnswers_;
    std::deque<QString> inputAnswers_;
    std::deque<QString> fileAnswers_;
    std::deque<QString> saveAnswers_;
    int saveReportPresses_ = 0;
    std::deque<QString> folderAnswers_;
};

}  // namespace crds::test

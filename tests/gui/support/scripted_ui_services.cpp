/*
 * Answers the program's UI requests from per-kind queues while logging each one. Every call first
 * records a Shown entry through record, which also runs whileShown, and then takes the front
 * answer of its kind. A missing answer adds a test failure and returns No or an empty string.
 * Launches return launchSucceeds or throw. The query methods filter the log by kind, and
 * scriptDone checks that every queue and the press count are used up.
 */
#include "scripted_ui_services.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace crds::test {

namespace {

// Moves out and pops the front answer. On an empty queue it returns false and leaves answer
// untouched, so the caller's default is what gets returned.
template <class T>
bool Take(std::deque<T>& answers, T& answer) {
    if (answers.empty())
        return false;
    answer = std::move(answers.front());
    answers.pop_front();
    return true;
}

}  // namespace

// The entry is logged before whileShown runs, so the callback already sees it in shown().
void ScriptedUiServices::record(Shown shown) {
    shown_.push_back(shown);
    if (whileShown)
        whileShown(shown);
}

std::vector<ScriptedUiServices::Shown> ScriptedUiServices::messageBoxes() const {
    std::vector<Shown> boxes;
    for (const Shown& s : shown_) {
        if (s.kind == Kind::MessageBox)
            boxes.push_back(s);
    }
    return boxes;
}

QStringList ScriptedUiServices::messageTexts() const {
    QStringList texts;
    for (const Shown& s : messageBoxes())
        texts.append(s.text);
    return texts;
}

QStringList ScriptedUiServices::launched(Kind kind) const {
    QStringList targets;
    for (const Shown& s : shown_) {
        if (s.kind == kind)
            targets.append(s.text);
    }
    return targets;
}

bool ScriptedUiServices::scriptDone() const {
    return messageAnswers_.empty() && inputAnswers_.empty() && fileAnswers_.empty() &&
           saveAnswers_.empty() && saveReportPresses_ == 0 && folderAnswers_.empty();
}

UiServices::Answer ScriptedUiServices::messageBox(QWidget* owner, const QString& text,
                                                  const QString& title, Icon icon, Buttons buttons,
                                                  Answer defaultAnswer) {
    record({Kind::MessageBox, text, title, icon, buttons, {}, owner, defaultAnswer});
    // A box offering Save Report consumes presses before anything else. Once they run out,
    // OkSaveReport answers Ok like a plain box, and YesNoSaveReport falls through to the answer
    // queue.
    const bool offersSave = buttons == Buttons::OkSaveReport || buttons == Buttons::YesNoSaveReport;
    if (offersSave && saveReportPresses_ > 0) {
        --saveReportPresses_;
        return Answer::SaveReport;
    }
    if (buttons == Buttons::Ok || buttons == Buttons::OkSaveReport)
        return Answer::Ok;
    // No is what an unscripted question returns, alongside the failure.
    Answer answer = Answer::No;
    if (!Take(messageAnswers_, answer))
        ADD_FAILURE() << "unscripted question: " << text.toStdString();
    return answer;
}

QString ScriptedUiServices::inputBox(QWidget* owner, const QString& prompt, const QString& title,
                                     const QString& defaultText) {
    record({Kind::InputBox, prompt, title, Icon::None, Buttons::Ok, defaultText, owner});
    QString answer;
    if (!Take(inputAnswers_, answer))
        ADD_FAILURE() << "unscripted input box: " << prompt.toStdString();
    return answer;
}

QString ScriptedUiServices::openFileDialog(QWidget* owner, const QString& title,
                                           const QString& filter) {
    // The title is stored as the entry's text too, so launched(Kind::OpenFileDialog) lists titles.
    record({Kind::OpenFileDialog, title, title, Icon::None, Buttons::Ok, filter, owner});
    QString answer;
    if (!Take(fileAnswers_, answer))
        ADD_FAILURE() << "unscripted open-file dialog: " << title.toStdString();
    return answer;
}

QString ScriptedUiServices::saveFileDialog(QWidget* owner, const QString& title,
                                           const QString& filter, const QString& suggestedName) {
    // suggestedName is not logged; it appears only in the failure message.
    record({Kind::SaveFileDialog, title, title, Icon::None, Buttons::Ok, filter, owner});
    QString answer;
    if (!Take(saveAnswers_, answer))
        ADD_FAILURE() << "unscripted save-file dialog: " << title.toStdString() << " ("
                      << suggestedName.toStdString() << ")";
    return answer;
}

QString ScriptedUiServices::pickFolder(QWidget* owner, const QString& prompt) {
    record({Kind::PickFolder, prompt, {}, Icon::None, Buttons::Ok, {}, owner});
    QString answer;
    if (!Take(folderAnswers_, answer))
        ADD_FAILURE() << "unscripted folder browser: " << prompt.toStdString();
    return answer;
}

bool ScriptedUiServices::launch(Kind kind, const QString& target) {
    // Recorded before a possible throw, so a throwing launch still shows up in launched().
    record({kind, target, {}, Icon::None, Buttons::Ok, {}, nullptr});
    if (launchThrows)
        throw std::runtime_error("launcher failed");
    return launchSucceeds;
}

bool ScriptedUiServices::openUrl(const QString& url) {
    return launch(Kind::OpenUrl, url);
}

bool ScriptedUiServices::openFolder(const QString& folder) {
    return launch(Kind::OpenFolder, folder);
}

}  // namespace crds::test

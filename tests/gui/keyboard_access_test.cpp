// The window by keyboard alone and as a screen reader sees it: mnemonics that never clash
// and press their buttons, Enter on the focused button (and nowhere else), the list's
// selection following the keyboard, and the names, descriptions and values the
// accessibility interfaces give. The whole window on the real accessibility bus is
// tests/gui/accessibility_bus.py.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <map>

#include "gui/window/file_list_view.h"
#include "gui/window/form1.h"
#include "support/scripted_ui_services.h"
#include "support/test_window.h"

namespace crds {
namespace {

using test::QuietOptions;
using test::ScriptedUiServices;
using test::TestProgramFolder;

class KeyboardAccessTest : public ::testing::Test {
protected:
    void SetUp() override { test::WipeSettings(); }

    QPushButton* button(const char* name) { return form->findChild<QPushButton*>(name); }
    QStringList items() const { return form->fileList().items(); }

    void showActive() {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // The mnemonic of every button (empty where it has none) and of every label that has
    // one, by the text that carries it.
    std::multimap<QString, QString> mnemonics() const {
        std::multimap<QString, QString> found;
        for (const QAbstractButton* b : form->findChildren<QAbstractButton*>())
            found.emplace(QKeySequence::mnemonic(b->text()).toString(), b->text());
        for (const QLabel* l : form->findChildren<QLabel*>()) {
            const QKeySequence key = QKeySequence::mnemonic(l->text());
            if (!key.isEmpty())
                found.emplace(key.toString(), l->text());
        }
        return found;
    }

    ScriptedUiServices ui;
    TestProgramFolder programFolder{false};
    std::unique_ptr<Form1> form = std::make_unique<Form1>(ui, QuietOptions(programFolder.path()));
};

// Idle and during a run (when the destroy button reads "Stop"): every button has a
// mnemonic, and no two controls share one.
TEST_F(KeyboardAccessTest, EveryButtonHasAMnemonicAndNoTwoClash) {
    const auto check = [&](const char* state) {
        SCOPED_TRACE(state);
        const std::multimap<QString, QString> found = mnemonics();
        EXPECT_EQ(found.size(), 5u);
        for (const auto& [key, text] : found) {
            EXPECT_FALSE(key.isEmpty()) << "no mnemonic: " << text.toStdString();
            EXPECT_EQ(found.count(key), 1u) << key.toStdString() << " in " << text.toStdString();
        }
    };
    check("idle");
    form->beginRun();
    check("during a run");
    form->endRun();
}

// Alt and the underlined letter press the button (and no other), from the list.
TEST_F(KeyboardAccessTest, AltAndTheUnderlinedLetterPressTheButton) {
    struct Case {
        const char* button;
        Qt::Key key;
        std::function<void(ScriptedUiServices&)> script;  // the answers its command needs
    };
    const Case cases[] = {
        {"PushButton1", Qt::Key_A, [](ScriptedUiServices& u) { u.answerOpenFile(""); }},
        {"PushButton3", Qt::Key_F, [](ScriptedUiServices& u) { u.answerInput(""); }},
        {"PushButton8", Qt::Key_C, [](ScriptedUiServices&) {}},
        {"PushButton9", Qt::Key_L,
         [](ScriptedUiServices& u) { u.answerMessage(UiServices::Answer::No); }},
        {"PushButton2", Qt::Key_S, [](ScriptedUiServices&) {}},  // empty list: says so
    };
    showActive();
    form->listView().setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        std::map<QString, std::unique_ptr<QSignalSpy>> spies;
        for (QPushButton* b : form->findChildren<QPushButton*>())
            spies[b->objectName()] = std::make_unique<QSignalSpy>(b, &QPushButton::clicked);
        ui.forget();
        c.script(ui);
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        // The button shows itself pressed for a moment before it clicks.
        const QSignalSpy& pressed = *spies.at(QLatin1String(c.button));
        EXPECT_TRUE(QTest::qWaitFor([&] { return pressed.count() > 0; }, 30000));
        for (const auto& [name, spy] : spies)
            EXPECT_EQ(spy->count(), name == QLatin1String(c.button) ? 1 : 0) << name.toStdString();
        EXPECT_TRUE(ui.scriptDone());
    }
}

// Enter presses the button that has the focus, as Space does, without any button being a
// default one: Enter in the list, or with a modifier, presses nothing.
TEST_F(KeyboardAccessTest, EnterPressesTheFocusedButtonOnly) {
    struct Case {
        const char* name;
        const char* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool pressed;
    };
    const Case cases[] = {
        {"Return on the button", "PushButton8", Qt::Key_Return, Qt::NoModifier, true},
        {"Enter on the keypad", "PushButton8", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Space, as ever", "PushButton8", Qt::Key_Space, Qt::NoModifier, true},
        {"Return in the list", "ListView1", Qt::Key_Return, Qt::NoModifier, false},
        {"Ctrl+Return on the button", "PushButton8", Qt::Key_Return, Qt::ControlModifier, false},
        {"Alt+Return on the button", "PushButton8", Qt::Key_Return, Qt::AltModifier, false},
    };
    showActive();
    for (QPushButton* b : form->findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
        EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->fileList().clear();
        form->fileList().append({"/a", "/b"});
        QWidget* focus = form->findChild<QWidget*>(QLatin1String(c.focus));
        focus->setFocus();
        ASSERT_TRUE(focus->hasFocus());
        QTest::keyClick(focus, c.key, c.modifiers);
        EXPECT_EQ(items().isEmpty(), c.pressed);  // "Clear List" pressed or not
    }
    EXPECT_TRUE(ui.shown().empty());
}

// From the keyboard, the item with the focus mark is the selected one: reaching the list
// by Tab selects it, the arrows move it, and Delete after Delete takes one item off each.
TEST_F(KeyboardAccessTest, TheListsSelectionFollowsTheKeyboard) {
    showActive();
    form->fileList().append({"/a", "/b", "/c", "/d"});
    FileListView& list = form->listView();
    button("PushButton2")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // round to the list
    ASSERT_TRUE(list.hasFocus());
    EXPECT_EQ(list.selectedRow(), 0);

    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.selectedRow(), 2);
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(list.selectedRow(), 1);

    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(items(), (QStringList{"/a", "/c", "/d"}));
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(items(), (QStringList{"/a", "/d"}));
    QTest::keyClick(&list, Qt::Key_End);
    QTest::keyClick(&list, Qt::Key_Delete);
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(items(), QStringList{});
    QTest::keyClick(&list, Qt::Key_Delete);  // nothing left: nothing happens
    EXPECT_TRUE(ui.shown().empty());
}

// What a screen reader reads: the window as a window by its title, the buttons by their captions
// without the '&', the list and the bar by the names given them, a description on each, and the
// bar's value.
TEST_F(KeyboardAccessTest, EveryControlHasANameAndADescription) {
    struct Case {
        const char* object;
        const char* name;
        QAccessible::Role role;
    };
    const Case cases[] = {
        {"ListView1", "Files to destroy", QAccessible::Tree},
        {"ProgressBar1", "Progress of the run", QAccessible::ProgressBar},
        {"PushButton1", "Add File(s)", QAccessible::Button},
        {"PushButton3", "Add All File(s) In Folder", QAccessible::Button},
        {"PushButton8", "Clear List", QAccessible::Button},
        {"PushButton9", "Load Sample/Example Files", QAccessible::Button},
        {"PushButton2", "Start Deleting File(s)", QAccessible::Button},
    };
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Completely Remove Documents From Storage Drives");
    EXPECT_EQ(window->childCount(), 7);

    QStringList descriptions;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        QWidget* widget = form->findChild<QWidget*>(QLatin1String(c.object));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), c.name);
        EXPECT_EQ(a->role(), c.role);
        const QString description = a->text(QAccessible::Description);
        EXPECT_FALSE(description.isEmpty());
        EXPECT_FALSE(descriptions.contains(description));
        descriptions.append(description);
    }

    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(
        form->findChild<QProgressBar*>(QStringLiteral("ProgressBar1")));
    QAccessibleValueInterface* value = bar->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
    for (const int v : {0, 42, 100}) {
        form->setProgress(v);
        EXPECT_EQ(value->currentValue().toInt(), v);
    }

    // During a run the destroy button is read as "Stop", with what it does then.
    QAccessibleInterface* destroy = QAccessible::queryAccessibleInterface(button("PushButton2"));
    const QString startDescription = destroy->text(QAccessible::Description);
    form->beginRun();
    EXPECT_EQ(destroy->text(QAccessible::Name), "Stop");
    EXPECT_NE(destroy->text(QAccessible::Description), startDescription);
    form->endRun();
    EXPECT_EQ(destroy->text(QAccessible::Name), "Start Deleting File(s)");
    EXPECT_EQ(destroy->text(QAccessible::Description), startDescription);
}

}  // namespace
}  // namespace crds

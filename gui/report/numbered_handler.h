#pragma once
// NumberedHandler: runs a button handler's numbered statements under the error trap, so
// that the handler's code reads like its numbered list:
//
//     NumberedHandler h(ui, owner, "PushButton2_Click");
//     if (h.leaveIf(100, [&] { return list.count() == 0; })) { ...; return; }
//     h.loop(104, [&] { return LoopRange{1, list.count()}; }, 134, [&](int i) {
//         h.line(106, [&] { window.setMousePointer(MousePointer::Hourglass); });
//         ...
//     });
//     h.line(136, [&] { list.clear(); });
//
// A statement fails when it throws (crds::RuntimeError carries the runtime's description;
// any std::exception gives what()). The failure is shown as the error report (see
// error_report.h) with the handler's name and the statement's number, and the handler
// then resumes by these rules:
//   - line():    with the next statement (the call returns false, the caller goes on);
//   - lineIf():  a test that guards the statements that follow it (a block); a failed
//                test runs them, as if it had held;
//   - leaveIf(): a test that leads away (ends the handler, skips an item, jumps ahead);
//                a failed test does not lead away: the next statement follows;
//   - loop():    a failed loop start runs the body once, with the counter at 0 (a fresh
//                counter's value), then leaves the loop; a failed loop step leaves the
//                loop, and the statement after it follows.
// A handler-specific "a failure here ends the handler" is plain code: `if (!h.line(..))
// return;` or, for a last statement, nothing at all.
//
// Tests make chosen statements fail with InjectedFaults (below): the statement then fails
// before it runs, exactly as if its own code had raised.

#include <QString>
#include <exception>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "gui/report/ui_services.h"

class QWidget;

namespace crds {

// The bounds of a numbered For loop, both inclusive, evaluated once at the loop's start.
struct LoopRange {
    int first = 0;
    int last = -1;
};

class NumberedHandler {
public:
    NumberedHandler(UiServices& ui, QWidget* owner, QString name);

    const QString& name() const { return name_; }
    // How many error reports this handler has shown so far.
    int failures() const { return failures_; }

    // Runs one statement. True when it completed; false when it failed (report shown).
    template <class Statement>
    bool line(int number, Statement&& statement) {
        try {
            enter(number);
            std::forward<Statement>(statement)();
            return true;
        } catch (...) {
            fail(number, std::current_exception());
            return false;
        }
    }

    // A test guarding the statements that follow: true to run them (the condition held,
    // or the test failed).
    template <class Condition>
    bool lineIf(int number, Condition&& condition) {
        return test(number, std::forward<Condition>(condition), true);
    }

    // A test that leads away: true only when the condition was evaluated and held.
    template <class Condition>
    bool leaveIf(int number, Condition&& condition) {
        return test(number, std::forward<Condition>(condition), false);
    }

    // For counter = first To last, numbered `startNumber` (its start) and `stepNumber` (its
    // Next). The range is evaluated once, at the start. The body takes the counter; it may
    // return void, or bool where false leaves the loop at once (without its step).
    template <class Range, class Body>
    void loop(int startNumber, Range&& range, int stepNumber, Body&& body) {
        LoopRange bounds;
        if (!line(startNumber, [&] { bounds = std::forward<Range>(range)(); })) {
            // Resumes with the first statement of the body; its step then leaves the loop.
            if (runBody(body, 0))
                line(stepNumber, [] {});
            return;
        }
        for (int counter = bounds.first; counter <= bounds.last; ++counter) {
            if (!runBody(body, counter))
                return;
            if (!line(stepNumber, [] {}))
                return;
        }
    }

    // Shows the report for a failure caught elsewhere (for example a folder walk that
    // reports each unreadable folder and goes on), as statement `number` of this handler.
    void report(int number, const QString& description);

private:
    template <class Condition>
    bool test(int number, Condition&& condition, bool onFailure) {
        bool result = onFailure;
        line(number, [&] { result = static_cast<bool>(std::forward<Condition>(condition)()); });
        return result;
    }

    template <class Body>
    static bool runBody(Body& body, int counter) {
        if constexpr (std::is_same_v<std::invoke_result_t<Body&, int>, bool>) {
            return body(counter);
        } else {
            body(counter);
            return true;
        }
    }

    void enter(int number) const;  // raises the injected fault, if any
    void fail(int number, const std::exception_ptr& failure);

    UiServices& ui_;
    QWidget* owner_;
    QString name_;
    int failures_ = 0;
};

// While alive, makes statements of the named handler fail before they run, with the
// given description; `shouldFail` is asked once per execution of each statement (so a
// test can fail, say, only the second pass of a loop's statement). One at a time.
class InjectedFaults {
public:
    using Predicate = std::function<bool(int number)>;

    InjectedFaults(QString handler, Predicate shouldFail,
                   QString description = QStringLiteral("Injected fault"));
    // Every execution of each listed statement fails.
    InjectedFaults(QString handler, std::initializer_list<int> numbers,
                   QString description = QStringLiteral("Injected fault"));
    ~InjectedFaults();
    InjectedFaults(const InjectedFaults&) = delete;
    InjectedFaults& operator=(const InjectedFaults&) = delete;

    static const InjectedFaults* active();
    bool hits(const QString& handler, int number) const;
    const QString& description() const { return description_; }

private:
    QString handler_;
    Predicate shouldFail_;
    QString description_;
};

}  // namespace crds

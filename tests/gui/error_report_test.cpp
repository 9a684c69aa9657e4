// The error report: its exact text, and the resume rules of numbered statements, tests and
// loops on a handler made to fail at chosen statements.
#include <gtest/gtest.h>

#include <QStringList>
#include <new>
#include <stdexcept>

#include "gui/report/error_report.h"
#include "gui/report/numbered_handler.h"
#include "platform/runtime_error.h"
#include "support/scripted_ui_services.h"

namespace crds {
namespace {

using test::ScriptedUiServices;

TEST(ErrorReport, TextNamesFailureHandlerLineAndSupport) {
    // The whole string is compared, so every separator and the statement number 126 must come out
    // exactly as written.
    EXPECT_EQ(ErrorReportText("File not found", "PushButton2_Click", 126),
              QString("File not found\r\nin Vantorel11/7/2013.Form1.PushButton2_Click at line "
                      "126\r\rPlease email screenshot of this message to "
                      "support@quillmark.example"));
}

TEST(ErrorReport, IsAnExclamationBoxWithOkTitledApplicationError) {
    ScriptedUiServices ui;
    ShowErrorReport(ui, nullptr, "PushButton8_Click", 100, "Overflow");
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    // The front box is the only one, checked by the assertion above.
    const auto box = ui.messageBoxes().front();
    EXPECT_EQ(box.title, "Application Error");
    EXPECT_EQ(box.icon, UiServices::Icon::Exclamation);
    EXPECT_EQ(box.buttons, UiServices::Buttons::Ok);
    EXPECT_EQ(box.text, ErrorReportText("Overflow", "PushButton8_Click", 100));
}

TEST(ErrorReport, DescribesEachKindOfFailure) {
    // describe runs the lambda and hands whatever it throws to DescribeException as an
    // exception_ptr. It returns "nothing raised" if nothing was thrown, so a lambda that fails to
    // throw shows up as a mismatch, not a crash.
    const auto describe = [](auto&& raise) {
        try {
            raise();
        } catch (...) {
            return DescribeException(std::current_exception());
        }
        return QString("nothing raised");
    };
    EXPECT_EQ(describe([] { throw RuntimeError(ErrorNumber::FileNotFound, "File not found: /a"); }),
              "File not found: /a");
    EXPECT_EQ(describe([] { throw std::runtime_error("disk on fire"); }), "disk on fire");
    EXPECT_EQ(describe([] { throw std::bad_alloc(); }), "Out of memory");
    // Anything that is not one of the known exception types, here a plain int, gets the generic
    // text.
    EXPECT_EQ(describe([] { throw 42; }), "Application-defined or object-defined error");
}

// A handler with every kind of step, shaped like the deletion run: a test that leads away
// (100), a loop 104..134 over `count` items holding a guarding test (108 -> 110), a test
// that skips the rest of an item (112 when i == 2) and an inner loop 118..122 over j = 0..1,
// then 136 after the loop, 144 for an empty list. Each statement that runs is traced as
// "number" or "number:counter".
struct Sample {
    ScriptedUiServices ui;
    // trace holds each executed statement in order. reported holds the statement numbers parsed
    // from the error boxes shown during the run.
    QStringList trace;
    QList<int> reported;

    void run(int count) {
        // Each statement is passed to h as a numbered lambda. This lets InjectedFaults fail a
        // chosen number, and lets the handler decide where to resume after a report.
        NumberedHandler h(ui, nullptr, "Sample_Click");
        // Inside the inner loop the counter is i * 10 + j. For example, i = 2 and j = 1 are traced
        // as "120:21".
        const auto at = [this](int number, int counter = -1) {
            trace.append(counter < 0 ? QString::number(number)
                                     : QString("%1:%2").arg(number).arg(counter));
        };
        // With count 0 the test leads away: 144 runs and the handler returns without entering the
        // loop.
        if (h.leaveIf(100, [&] {
                at(100);
                return count == 0;
            })) {
            h.line(144, [&] { at(144); });
            return;
        }
        h.loop(
            104,
            [&] {
                at(104);
                // The range is inclusive: with count 2 the clean trace shows items 1 and 2.
                return LoopRange{1, count};
            },
            134,
            [&](int i) {
                h.line(106, [&] { at(106, i); });
                if (h.lineIf(108, [&] {
                        at(108, i);
                        return i == 1;
                    })) {
                    h.line(110, [&] { at(110, i); });
                }
                // When i == 2 the item ends here. The clean trace shows "112:2" followed directly
                // by "136", with no inner loop for that item.
                if (h.leaveIf(112, [&] {
                        at(112, i);
                        return i == 2;
                    }))
                    return;
                h.loop(
                    118,
                    [&] {
                        at(118, i);
                        return LoopRange{0, 1};
                    },
                    122, [&](int j) { h.line(120, [&] { at(120, i * 10 + j); }); });
                h.line(124, [&] { at(124, i); });
            });
        h.line(136, [&] { at(136); });
        for (const auto& box : ui.messageBoxes()) {
            const QString text = box.text;
            const qsizetype from = text.indexOf("at line ") + 8;
            reported.append(text.mid(from, text.indexOf('\r', from) - from).toInt());
        }
    }
};

struct ResumeCase {
    const char* name;
    std::initializer_list<int> failing;
    int count;
    QStringList trace;
    QList<int> reported;
};

TEST(NumberedHandler, ResumesByTheRules) {
    // The run with count 2 and no faults: item 1 passes the guard at 108 and runs the inner loop
    // twice; item 2 leaves at 112.
    const QStringList clean{"100",    "104",    "106:1", "108:1", "110:1", "112:1", "118:1",
                            "120:10", "120:11", "124:1", "106:2", "108:2", "112:2", "136"};
    // Where a failing statement runs once per item, it is reported once for each item, as {106,
    // 106} shows. A failing loop start or step ends its loop, so it is reported once.
    const ResumeCase cases[] = {
        {"no failure", {}, 2, clean, {}},
        {"empty list", {}, 0, {"100", "144"}, {}},
        {"plain statement: the next one follows",
         {106},
         2,
         {"100", "104", "108:1", "110:1", "112:1", "118:1", "120:10", "120:11", "124:1", "108:2",
          "112:2", "136"},
         {106, 106}},
        {"test leading away fails: no jump, the next statement follows",
         {100},
         0,
         {"104", "136"},
         {100}},
        {"test guarding a block fails: the block runs",
         {108},
         2,
         {"100", "104", "106:1", "110:1", "112:1", "118:1", "120:10", "120:11", "124:1", "106:2",
          "110:2", "112:2", "136"},
         {108, 108}},
        {"skip test fails: the item's rest runs",
         {112},
         2,
         {"100", "104", "106:1", "108:1", "110:1", "118:1", "120:10", "120:11", "124:1", "106:2",
          "108:2", "118:2", "120:20", "120:21", "124:2", "136"},
         {112, 112}},
        {"loop start fails: the body runs once with counter 0",
         {104},
         2,
         {"100", "106:0", "108:0", "112:0", "118:0", "120:0", "120:1", "124:0", "136"},
         {104}},
        {"inner loop start fails: its body runs once",
         {118},
         2,
         {"100", "104", "106:1", "108:1", "110:1", "112:1", "120:10", "124:1", "106:2", "108:2",
          "112:2", "136"},
         {118}},
        {"inner loop step fails: after the inner loop",
         {122},
         2,
         {"100", "104", "106:1", "108:1", "110:1", "112:1", "118:1", "120:10", "124:1", "106:2",
          "108:2", "112:2", "136"},
         {122}},
        {"outer loop step fails: after the outer loop",
         {134},
         2,
         {"100", "104", "106:1", "108:1", "110:1", "112:1", "118:1", "120:10", "120:11", "124:1",
          "136"},
         {134}},
        {"statement after the loop fails: the handler goes on to its end",
         {136},
         2,
         QStringList(clean.begin(), clean.end() - 1),
         {136}},
    };
    for (const ResumeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sample sample;
        // The faults object lives for one iteration only, so each case's failures end with that
        // case.
        InjectedFaults faults("Sample_Click", c.failing);
        sample.run(c.count);
        // In every faulted case the failing statement's own entry is missing from the trace, which
        // shows that a statement whose fault fires never runs its body.
        EXPECT_EQ(sample.trace, c.trace);
        EXPECT_EQ(sample.reported, c.reported);
    }
}

// The predicate counts executions of 120. The second execution is i = 1, j = 1, so "120:11" is
// missing from the trace. Because j = 1 is the inner loop's last pass, 124:1 follows directly.
TEST(NumberedHandler, FailsOneExecutionInsideNestedLoops) {
    Sample sample;
    int executions = 0;
    // Only the second execution of 120 (i = 1, j = 1) fails.
    InjectedFaults faults("Sample_Click",
                          [&](int number) { return number == 120 && ++executions == 2; });
    sample.run(2);
    EXPECT_EQ(sample.trace, (QStringList{"100", "104", "106:1", "108:1", "110:1", "112:1", "118:1",
                                         "120:10", "124:1", "106:2", "108:2", "112:2", "136"}));
    // Only the one chosen execution fails, so exactly one box is shown.
    EXPECT_EQ(sample.reported, QList<int>{120});
}

TEST(NumberedHandler, ReportsTheStatementsOwnFailureWithItsDescription) {
    ScriptedUiServices ui;
    NumberedHandler h(ui, nullptr, "PushButton3_Click");
    EXPECT_FALSE(
        h.line(122, [] { throw RuntimeError(ErrorNumber::PathNotFound, "Path not found"); }));
    // The handler goes on after a failure: the next statement runs and returns true, and
    // failures() counts only the one report.
    EXPECT_TRUE(h.line(124, [] {}));
    EXPECT_EQ(h.failures(), 1);
    EXPECT_EQ(ui.messageTexts(),
              QStringList{ErrorReportText("Path not found", "PushButton3_Click", 122)});
}

TEST(NumberedHandler, FaultsOfAnotherHandlerDoNotApply) {
    ScriptedUiServices ui;
    NumberedHandler h(ui, nullptr, "PushButton1_Click");
    // Faults are keyed by handler name, so a fault for PushButton9_Click leaves statement 104 of
    // PushButton1_Click alone and shows nothing.
    InjectedFaults faults("PushButton9_Click", {104});
    EXPECT_TRUE(h.line(104, [] {}));
    EXPECT_TRUE(ui.shown().empty());
}

// A body returning false ends the loop at once, without running the step. Step 134 is set to fail,
// so if the step ran, failures() would be 1 instead of 0.
TEST(NumberedHandler, BodyReturningFalseLeavesTheLoopWithoutItsStep) {
    ScriptedUiServices ui;
    NumberedHandler h(ui, nullptr, "Sample_Click");
    InjectedFaults faults("Sample_Click", {134});  // the step would report if it ran
    QList<int> seen;
    h.loop(
        104,
        [] {
            return LoopRange{1, 5};
        },
        134,
        [&](int i) {
            seen.append(i);
            return false;
        });
    EXPECT_EQ(seen, QList<int>{1});
    EXPECT_EQ(h.failures(), 0);
}

}  // namespace
}  // namespace crds

// "Save Report…" with the closing message of a run in the window, driven through the
// window with scripted boxes over real files: the report it saves is the one
// `crds-cli delete --report` writes (checked against its JSON Schema with
// python3-jsonschema), a stopped run's included; it is saved only when asked, only as a
// new file, and the closing message comes back after the dialog whatever it gave.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "gui/common/path_qstring.h"
#include "gui/window/form1.h"
#include "support/scripted_ui_services.h"
#include "support/test_window.h"

namespace crds {
namespace {

namespace fs = std::filesystem;
using test::ScriptedUiServices;
using Buttons = UiServices::Buttons;
using Shown = ScriptedUiServices::Shown;

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool JsonSchemaAvailable() {
    return std::system("python3 -c 'import jsonschema' >/dev/null 2>&1") == 0;
}

// The problems of the report at `path`: where it breaks the deletion report's schema, and
// each of `assertions` (Python expressions on `r`, the report, and `f`, its files by
// path) that does not hold. Empty when it is sound.
std::string ReportProblems(const fs::path& path, const std::vector<std::string>& assertions) {
    const fs::path schema = test::ShippedSideFiles().parent_path().parent_path() / "packaging" /
                            "crds-delete-report.schema.json";
    const std::string script =
        "import json, sys, jsonschema\n"
        "schema = json.load(open(sys.argv[1]))\n"
        "r = json.load(open(sys.argv[2]))\n"
        "jsonschema.Draft202012Validator.check_schema(schema)\n"
        "for e in jsonschema.Draft202012Validator(schema).iter_errors(r):\n"
        "    print('schema:', list(e.absolute_path), e.message)\n"
        "f = {file['path']: file for file in r['files']}\n"
        "for a in sys.argv[3:]:\n"
        "    if not eval(a):\n"
        "        print('does not hold:', a)\n";
    std::string command = "python3 -c " + Quoted(script) + " " + Quoted(schema.string()) + " " +
                          Quoted(path.string());
    for (const auto& assertion : assertions)
        command += " " + Quoted(assertion);
    command += " 2>&1";
    std::string said;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            said += buffer;
        if (::pclose(pipe) != 0 && said.empty())
            said = "python3 failed";
    } else {
        said = "python3 could not be started";
    }
    return said;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SaveReportTest : public ::testing::Test {
protected:
    void SetUp() override { test::WipeSettings(); }

    // The closing messages shown (those that offer Save Report…).
    std::vector<Shown> closing() const {
        std::vector<Shown> boxes;
        for (const Shown& box : ui.messageBoxes()) {
            if (box.buttons == Buttons::OkSaveReport || box.buttons == Buttons::YesNoSaveReport)
                boxes.push_back(box);
        }
        return boxes;
    }
    std::vector<Shown> shownOf(ScriptedUiServices::Kind kind) const {
        std::vector<Shown> shown;
        for (const Shown& s : ui.shown()) {
            if (s.kind == kind)
                shown.push_back(s);
        }
        return shown;
    }
    void list(const std::vector<fs::path>& paths) {
        for (const auto& path : paths)
            form->fileList().append(PathToQString(path));
    }
    void runConfirmed() {
        ui.answerMessage(UiServices::Answer::Yes);
        form->PushButton2_Click();
    }

    ScriptedUiServices ui;
    test::TestProgramFolder programFolder{false};
    test::TempFolder folder;   // the files to delete
    test::TempFolder reports;  // where reports are saved
    std::unique_ptr<Form1> form =
        std::make_unique<Form1>(ui, test::QuietOptions(programFolder.path()));
};

TEST_F(SaveReportTest, SavingWritesTheRunsReportNamingEachFilesOutcome) {
    if (!JsonSchemaAvailable())
        GTEST_SKIP() << "python3-jsonschema is not installed";
    const fs::path secret = folder.file("secret.txt", std::string(5000, 's'));
    const fs::path empty = folder.file("empty.txt", "");
    const fs::path missing = folder / "missing.txt";
    list({secret, empty, missing});
    const fs::path saved = reports / "run.json";
    ui.pressSaveReport();
    ui.answerSaveFile(PathToQString(saved));
    runConfirmed();

    // The closing message, then the dialog, then the message again naming the report.
    const auto boxes = closing();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, boxes[0].text + QStringLiteral("\n\nThe report was saved as ") +
                                 PathToQString(saved) + QStringLiteral("."));
    EXPECT_EQ(boxes[0].buttons, Buttons::OkSaveReport);
    const auto dialogs = shownOf(ScriptedUiServices::Kind::SaveFileDialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].owner, boxes[0].owner);
    EXPECT_TRUE(ui.scriptDone());

    ASSERT_TRUE(fs::exists(saved));
    struct stat st {};
    ASSERT_EQ(::stat(saved.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // its owner's alone, as crds-cli makes it
    const std::string s = secret.string(), e = empty.string(), m = missing.string();
    EXPECT_EQ(ReportProblems(
                  saved,
                  {
                      "r['program'] == 'crds' and r['result'] == 'finished'",
                      "[x['path'] for x in r['files']] == ['" + s + "', '" + e + "', '" + m + "']",
                      "f['" + s + "']['outcome'] == 'destroyed' and f['" + s + "']['size'] == 5000",
                      "f['" + e + "']['outcome'] == 'destroyed'",
                      "f['" + m +
                          "']['outcome'] == 'not deleted' and 'File not "
                          "found' in f['" +
                          m + "']['error']",
                      "r['not_started'] == [] and r['exit_code'] == 1",
                      "r['totals']['files'] == 3 and r['totals']['destroyed'] == 2 "
                      "and r['totals']['not_deleted'] == 1",
                  }),
              "");
    EXPECT_FALSE(fs::exists(secret));
}

// Whatever the dialog gives, nothing is written but a new report, and the closing
// message comes back.
TEST_F(SaveReportTest, OnlyANewFileIsWrittenAndOnlyWhenAsked) {
    struct Case {
        const char* label;
        bool press;                // Save Report… pressed
        const char* answer;        // the dialog's answer, a name in `reports`; "" Cancel
        const char* taken;         // what stands at the name beforehand: "", "file", "link"
        const char* said;          // the start of the message after the dialog; "" none
        std::size_t closingBoxes;  // how often the closing message was shown
    };
    const Case cases[] = {
        {"not asked", false, "", "", "", 1},
        {"cancelled", true, "", "", "", 2},
        {"a file is there", true, "taken.json", "file",
         "The report could not be saved: File already exists: ", 2},
        {"a dangling link is there", true, "taken.json", "link",
         "The report could not be saved: File already exists: ", 2},
        {"its folder is missing", true, "no/such/folder/r.json", "",
         "The report could not be saved: ", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ui.forget();
        const test::TempFolder into;
        const fs::path name = into / c.answer;
        if (std::string(c.taken) == "file")
            into.file(c.answer, "old");
        else if (std::string(c.taken) == "link")
            fs::create_symlink(into / "nowhere", name);
        list({folder.file("a.txt", "content")});
        if (c.press) {
            ui.pressSaveReport();
            ui.answerSaveFile(*c.answer == '\0' ? QString() : PathToQString(name));
        }
        runConfirmed();

        EXPECT_TRUE(ui.scriptDone());
        EXPECT_EQ(closing().size(), c.closingBoxes);
        QStringList said;
        for (const Shown& box : ui.messageBoxes()) {
            if (box.icon == UiServices::Icon::Exclamation)
                said.append(box.text);
        }
        if (*c.said == '\0') {
            EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
        } else {
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said[0].startsWith(QString::fromUtf8(c.said))) << said[0].toStdString();
            EXPECT_FALSE(closing().back().text.contains(QStringLiteral("was saved as")));
        }
        // Nothing new in the folder; what stood there is as it was.
        std::vector<std::string> entries;
        for (const auto& entry : fs::directory_iterator(into.path()))
            entries.push_back(entry.path().filename().string());
        EXPECT_EQ(entries, *c.taken == '\0' ? std::vector<std::string>{}
                                            : std::vector<std::string>{"taken.json"});
        if (std::string(c.taken) == "file") {
            EXPECT_EQ(ReadAll(name), "old");
        }
        EXPECT_FALSE(fs::exists(into / "nowhere"));
    }
}

// A run stopped between two files: the report says so and names the files left listed.
TEST_F(SaveReportTest, AStoppedRunsReportNamesTheFilesNotStarted) {
    if (!JsonSchemaAvailable())
        GTEST_SKIP() << "python3-jsonschema is not installed";
    form->show();
    auto* progressBar = form->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    auto* button = form->findChild<QPushButton*>(QStringLiteral("PushButton2"));
    ASSERT_NE(progressBar, nullptr);
    ASSERT_NE(button, nullptr);
    constexpr int kFiles = 50;
    std::vector<fs::path> files;
    for (int i = 0; i < kFiles; ++i)
        files.push_back(folder.file(std::to_string(1000 + i) + ".empty", ""));
    list(files);
    // Stop once the bar first moves; it is taken between two files.
    bool queued = false;
    QObject::connect(progressBar, &QProgressBar::valueChanged, form.get(), [&](int value) {
        if (queued || value == 0)
            return;
        queued = true;
        QTimer::singleShot(0, form.get(), [&] { button->click(); });
    });
    const fs::path saved = reports / "stopped.json";
    ui.pressSaveReport();
    ui.answerSaveFile(PathToQString(saved));
    runConfirmed();

    ASSERT_TRUE(queued);
    const int left = form->fileList().count();
    const int deleted = kFiles - left;
    ASSERT_GE(deleted, 1);
    ASSERT_GE(left, 1);
    EXPECT_TRUE(closing().front().text.startsWith(QStringLiteral("Stopped.")));
    const std::string firstLeft = files[static_cast<std::size_t>(deleted)].string();
    const std::string lastLeft = files.back().string();
    const std::string done = std::to_string(deleted), notDone = std::to_string(left);
    EXPECT_EQ(ReportProblems(
                  saved,
                  {
                      "r['result'] == 'stopped' and r['exit_code'] == 1",
                      "len(r['files']) == " + done +
                          " and all(x['outcome'] == 'destroyed' for x in r['files'])",
                      "len(r['not_started']) == " + notDone + " and r['not_started'][0] == '" +
                          firstLeft + "' and r['not_started'][-1] == '" + lastLeft + "'",
                      "r['totals']['files'] == 50 and r['totals']['not_started'] == " + notDone,
                  }),
              "");
    // The files the report names as not started are the ones still listed, untouched.
    EXPECT_EQ(form->fileList().items().front(),
              PathToQString(files[static_cast<std::size_t>(deleted)]));
    EXPECT_TRUE(fs::exists(files.back()));
}

}  // namespace
}  // namespace crds

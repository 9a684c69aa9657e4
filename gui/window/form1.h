#pragma once
// Form1, the main window: the file list, the progress bar and the five command buttons,
// laid out in twips (see twips.h). Building it runs the start-up in this order:
// CenterForm, ApplySkin, caption, icon, hand cursor, OpenHomePageAtRandom, SplashShow,
// the list's column; the caller then shows it. Closing it ends the program.
//
// The buttons call the commands through a CommandContext (command_context.h); Form1
// itself handles "Clear List" (PushButton8_Click), the Delete key and the double-click on
// the list, and the pointer rule (pointer_rule.h). While busy (BusyScope) every command
// that changes the list or starts engine work is refused; during a deletion run
// (RunScope) the destroy button (PushButton2) reads "Stop", and it and Esc stop the run
// after the file at hand. Enter presses the focused button, as Space does.

#include <QCursor>
#include <QStringList>
#include <QWidget>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "gui/commands/command_context.h"
#include "gui/common/command_window.h"
#include "gui/common/file_list_model.h"
#include "gui/window/home_page.h"
#include "gui/window/side_files_folder.h"
#include "platform/file_services.h"

class QMimeData;
class QProgressBar;
class QPushButton;

namespace crds {

class FileListView;
class PointerRule;
class Splash;
class UiServices;

struct Form1Options {
    // Where the side files (hand cursor, skin, splash pictures, samples) are looked up.
    std::filesystem::path programFolder = SideFilesFolder(platform::ProgramFolder());
    // The home-page draw, 1 to 100 (7 opens the page).
    DrawNumber drawHomePage = DrawOneToHundred;
    // The page the draw opens; empty: none.
    QString homePage = ConfiguredHomePage();
    // The splash's pause; empty for the standard one.
    std::optional<std::chrono::milliseconds> splashPause;
};

// What the start-up did, for the curious (and the tests).
struct StartUpResult {
    bool skinApplied = false;
    bool handCursorLoaded = false;
    bool homePageOpened = false;
    bool splashShown = false;
};

// The controls keep their designer names as object names, and the slots are named after
// the handlers, whose names the error report prints ("Form1.PushButton2_Click"); the
// members say what the controls are for:
//   listView_           ListView1     the file list ("File(s)")
//   progressBar_        ProgressBar1  the run's progress, 0 to 100
//   addFilesButton_     PushButton1   "Add File(s)"                 PushButton1_Click
//   destroyButton_      PushButton2   "Start Deleting File(s)"      PushButton2_Click
//   addFolderButton_    PushButton3   "Add All File(s) In Folder"   PushButton3_Click
//   clearListButton_    PushButton8   "Clear List"                  PushButton8_Click
//   loadSamplesButton_  PushButton9   "Load Sample/Example Files"   PushButton9_Click
class Form1 : public QWidget, public CommandWindow {
    Q_OBJECT

public:
    explicit Form1(UiServices& ui, Form1Options options = {}, QWidget* parent = nullptr);
    ~Form1() override;

    FileListModel& fileList() { return model_; }
    FileListView& listView() { return *listView_; }
    const StartUpResult& startUp() const { return startUp_; }
    const std::filesystem::path& programFolder() const { return programFolder_; }
    Splash& splash() { return *splash_; }

    // The context every command works with.
    CommandContext context();

    // CommandWindow
    QWidget* owner() override { return this; }
    MousePointer mousePointer() const override { return pointer_; }
    void setMousePointer(MousePointer pointer) override;
    int progress() const override;
    void setProgress(int value) override;
    void beginBusy() override;
    void endBusy() override;
    bool isBusy() const override { return busy_ > 0; }
    bool quitRequested() const override { return quitRequested_; }
    void beginRun() override;
    void endRun() override;
    bool stopRequested() const override { return stopRequested_; }

    // Whether a drag can be dropped on the list now: it carries a file list and the
    // window is not busy.
    bool canDropOnList(const QMimeData& data) const;

public slots:
    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton3_Click();
    void PushButton8_Click();
    void PushButton9_Click();
    // The drop entry of the list (refused while busy).
    void dropOnList(const QMimeData& data);
    // Full paths given at start-up, listed as a drop of them (refused while busy).
    void openPaths(const QStringList& paths);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void describeControls();
    void describeDestroyButton();
    void runStartUp(const Form1Options& options);
    void removeSelectedItem();
    std::array<QPushButton*, 5> commandButtons() const;
    void enableCommands(bool enabled);
    void requestStop();

    UiServices& ui_;
    std::filesystem::path programFolder_;
    FileListModel model_;
    FileListView* listView_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* addFilesButton_ = nullptr;
    QPushButton* destroyButton_ = nullptr;
    QPushButton* addFolderButton_ = nullptr;
    QPushButton* clearListButton_ = nullptr;
    QPushButton* loadSamplesButton_ = nullptr;
    PointerRule* pointerRule_ = nullptr;
    // Its own top-level window, not a child: the skin belongs to the main window alone.
    std::unique_ptr<Splash> splash_;
    std::optional<QCursor> handCursor_;
    MousePointer pointer_ = MousePointer::Default;
    int busy_ = 0;
    bool quitRequested_ = false;
    bool running_ = false;  // a deletion run: destroyButton_ reads "Stop"
    bool stopRequested_ = false;
    StartUpResult startUp_;
};

}  // namespace crds

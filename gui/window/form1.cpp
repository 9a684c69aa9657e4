#include "gui/window/form1.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <memory>

#include "gui/commands/add_files_command.h"
#include "gui/commands/add_folder_command.h"
#include "gui/commands/deletion_run.h"
#include "gui/commands/drop_handler.h"
#include "gui/commands/sample_files_command.h"
#include "gui/common/app_texts.h"
#include "gui/common/center_form.h"
#include "gui/common/twips.h"
#include "gui/report/numbered_handler.h"
#include "gui/splash/splash.h"
#include "gui/window/apply_skin.h"
#include "gui/window/file_list_view.h"
#include "gui/window/hand_cursor.h"
#include "gui/window/pointer_rule.h"

// The icon is compiled into the static library; its registration must be pulled in.
static void InitIconResource() {
    Q_INIT_RESOURCE(crds);
}

namespace crds {

namespace {

constexpr int kClientWidth = 8040;
constexpr int kClientHeight = 4425;
constexpr int kColumnWidth = 7000;

// The captions carry their mnemonics (Alt+letter); no two controls of the window share one.
//: caption: one &, its letter unique among the window's captions
constexpr char kStartRunText[] = QT_TRANSLATE_NOOP("crds::Form1", "&Start Deleting File(s)");
//: caption: one &, its letter unique among the window's captions
constexpr char kStopRunText[] = QT_TRANSLATE_NOOP("crds::Form1", "&Stop");

QFont ArialBold(double points) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

void PlaceTwips(QWidget& widget, int left, int top, int width, int height) {
    widget.setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width),
                       TwipsToPixelsY(height));
}

QIcon ApplicationIcon() {
    InitIconResource();
    QIcon icon;
    for (const int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/crds/icon-%1.png").arg(size), QSize(size, size));
    return icon;
}

// A dropped QMimeData belongs to the drag; the drop is handled after the drag has ended,
// on a copy, so a long folder walk does not hold up the program the files came from.
std::shared_ptr<QMimeData> CopyMimeData(const QMimeData& data) {
    auto copy = std::make_shared<QMimeData>();
    for (const QString& format : data.formats())
        copy->setData(format, data.data(format));
    if (data.hasUrls())
        copy->setUrls(data.urls());
    return copy;
}

// A plain top-level widget reads as a "filler" to screen readers; the main window is
// announced as a window (a frame on AT-SPI).
QAccessibleInterface* MainWindowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(Form1::staticMetaObject.className()) && object != nullptr &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

void InstallMainWindowAccessible() {
    static const bool installed = (QAccessible::installFactory(MainWindowAccessible), true);
    (void)installed;
}

}  // namespace

Form1::Form1(UiServices& ui, Form1Options options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      ui_(ui),
      programFolder_(options.programFolder) {
    buildControls();
    runStartUp(options);
}

Form1::~Form1() = default;

void Form1::buildControls() {
    InstallMainWindowAccessible();
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(TwipsToPixelsX(kClientWidth), TwipsToPixelsY(kClientHeight));
    setFont(ArialBold(9));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    listView_ = new FileListView(this);
    listView_->setObjectName(QStringLiteral("ListView1"));
    listView_->setModel(&model_);
    listView_->setFont(ArialBold(9));
    listView_->setToolTip(
        tr("Drag and drop files here. Double-click item to remove it. Move bar to right and "
           "out of window to reveal full names."));
    PlaceTwips(*listView_, 120, 120, 7800, 2160);

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    PlaceTwips(*progressBar_, 120, 3900, 7800, 405);

    const auto button = [this](const char* name, const QString& text, int left, int top,
                               int width) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(ArialBold(11.25));
        b->setAutoDefault(false);
        PlaceTwips(*b, left, top, width, 405);
        return b;
    };
    //: caption: one &, its letter unique among the window's captions
    addFilesButton_ = button("PushButton1", tr("&Add File(s)"), 120, 2370, 3840);
    //: caption: one &, its letter unique among the window's captions
    addFolderButton_ = button("PushButton3", tr("Add All File(s) In &Folder"), 4080, 2370, 3840);
    destroyButton_ = button("PushButton2", tr(kStartRunText), 120, 3390, 7800);
    //: caption: one &, its letter unique among the window's captions
    clearListButton_ = button("PushButton8", tr("&Clear List"), 120, 2880, 3840);
    //: caption: one &, its letter unique among the window's captions
    loadSamplesButton_ = button("PushButton9", tr("&Load Sample/Example Files"), 4080, 2880, 3840);

    describeControls();

    // Reading order: the list, the buttons row by row, the bar (which takes no focus).
    setTabOrder(listView_, addFilesButton_);
    setTabOrder(addFilesButton_, addFolderButton_);
    setTabOrder(addFolderButton_, clearListButton_);
    setTabOrder(clearListButton_, loadSamplesButton_);
    setTabOrder(loadSamplesButton_, destroyButton_);
    setTabOrder(destroyButton_, progressBar_);

    connect(addFilesButton_, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(destroyButton_, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(addFolderButton_, &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(clearListButton_, &QPushButton::clicked, this, &Form1::PushButton8_Click);
    connect(loadSamplesButton_, &QPushButton::clicked, this, &Form1::PushButton9_Click);

    connect(listView_, &FileListView::deleteKeyPressed, this, &Form1::removeSelectedItem);
    connect(listView_, &FileListView::doubleClickedAnywhere, this, &Form1::removeSelectedItem);
    listView_->acceptDrag = [this](const QMimeData& data) { return canDropOnList(data); };
    connect(listView_, &FileListView::dropped, this, [this](const QMimeData& data) {
        QTimer::singleShot(0, this, [this, copy = CopyMimeData(data)] { dropOnList(*copy); });
    });

    pointerRule_ = new PointerRule(*this, this);
    for (QPushButton* b : commandButtons())
        pointerRule_->watchButton(b);
    pointerRule_->watchPlain(this);
    pointerRule_->watchPlain(listView_);
}

// What a screen reader says. The buttons are named by their captions (Qt drops the
// mnemonic's '&'), which keeps the destroy button's name in step with "Stop"; the list
// and the bar have no caption, so they are named here.
void Form1::describeControls() {
    listView_->setAccessibleName(tr("Files to destroy"));
    listView_->setAccessibleDescription(
        tr("The arrow keys move through the files; Delete takes the selected file off the "
           "list and leaves the file itself alone."));
    progressBar_->setAccessibleName(tr("Progress of the run"));
    progressBar_->setAccessibleDescription(tr("How much of the deletion run is done, in percent."));
    addFilesButton_->setAccessibleDescription(tr("Choose files to add to the list."));
    addFolderButton_->setAccessibleDescription(
        tr("Choose a folder and an extension; the folder's files with that extension, "
           "subfolders included, are added to the list."));
    clearListButton_->setAccessibleDescription(tr("Empty the list. No file is touched."));
    loadSamplesButton_->setAccessibleDescription(
        tr("Add the sample files that come with the program to the list, to try it on."));
    describeDestroyButton();
}

void Form1::describeDestroyButton() {
    destroyButton_->setAccessibleDescription(
        running_ ? tr("Stop the run once the file at hand is done. Esc does the same.")
                 : tr("Destroy every file on the list, after a question."));
}

void Form1::runStartUp(const Form1Options& options) {
    CenterForm(*this);
    startUp_.skinApplied = ApplySkin(*this, programFolder_);
    setWindowTitle(ProductTitle());
    setWindowIcon(ApplicationIcon());

    const std::filesystem::path cursorFile = programFolder_ / kHandCursorFile;
    if (platform::FileExists(cursorFile)) {
        // A cursor file that cannot be read leaves pointer 99 as the arrow.
        handCursor_ = LoadHandCursor(cursorFile);
        startUp_.handCursorLoaded = handCursor_.has_value();
    }

    startUp_.homePageOpened = OpenHomePageAtRandom(ui_, options.homePage, options.drawHomePage);

    splash_ = std::make_unique<Splash>(SplashOptions{programFolder_, options.splashPause});
    splash_->SplashShow();
    startUp_.splashShown = splash_->wasShown();

    model_.setHeaderText(tr("File(s)"));
    listView_->header()->resizeSection(0, TwipsToPixelsX(kColumnWidth));
}

CommandContext Form1::context() {
    return CommandContext{ui_, model_, *this, programFolder_, PumpWindowEvents};
}

void Form1::setMousePointer(MousePointer pointer) {
    pointer_ = pointer;
    switch (pointer) {
        case MousePointer::Hourglass:
            setCursor(Qt::WaitCursor);
            break;
        case MousePointer::Custom:
            if (handCursor_)
                setCursor(*handCursor_);
            else
                setCursor(Qt::ArrowCursor);
            break;
        case MousePointer::Default:
            setCursor(Qt::ArrowCursor);
            break;
    }
}

int Form1::progress() const {
    return progressBar_->value();
}

void Form1::setProgress(int value) {
    progressBar_->setValue(std::clamp(value, 0, 100));
}

void Form1::beginBusy() {
    if (busy_++ == 0)
        enableCommands(false);
    setMousePointer(MousePointer::Hourglass);
}

void Form1::endBusy() {
    if (busy_ == 0)
        return;
    if (--busy_ == 0) {
        enableCommands(true);
        setMousePointer(MousePointer::Default);
    }
}

void Form1::beginRun() {
    running_ = true;
    stopRequested_ = false;
    destroyButton_->setText(tr(kStopRunText));
    destroyButton_->setEnabled(true);
    describeDestroyButton();
}

void Form1::endRun() {
    running_ = false;
    destroyButton_->setText(tr(kStartRunText));
    destroyButton_->setEnabled(!isBusy());
    describeDestroyButton();
}

// Taken between two files: the file at hand always finishes its whole sequence. The
// button goes grey so that the press is seen to have been taken while that file ends.
void Form1::requestStop() {
    if (!running_)
        return;
    stopRequested_ = true;
    destroyButton_->setEnabled(false);
}

// In tab order.
std::array<QPushButton*, 5> Form1::commandButtons() const {
    return {addFilesButton_, addFolderButton_, clearListButton_, loadSamplesButton_,
            destroyButton_};
}

void Form1::enableCommands(bool enabled) {
    for (QPushButton* b : commandButtons())
        b->setEnabled(enabled);
}

bool Form1::canDropOnList(const QMimeData& data) const {
    return !isBusy() && DragHasFileList(data);
}

void Form1::PushButton1_Click() {
    if (!isBusy())
        AddFiles(context());
}

void Form1::PushButton2_Click() {
    if (running_)
        requestStop();
    else if (!isBusy())
        RunDeletion(context());
}

void Form1::PushButton3_Click() {
    if (!isBusy())
        AddFolderFiles(context());
}

void Form1::PushButton8_Click() {
    if (isBusy())
        return;
    NumberedHandler h = context().handler(QStringLiteral("PushButton8_Click"));
    h.line(100, [&] { model_.clear(); });
}

void Form1::PushButton9_Click() {
    if (!isBusy())
        LoadSampleFiles(context());
}

void Form1::dropOnList(const QMimeData& data) {
    if (canDropOnList(data))
        DropOnList(context(), data);
}

void Form1::openPaths(const QStringList& paths) {
    if (!isBusy())
        DropPathsOnList(context(), paths);
}

// The Delete key and the double-click: one selected item goes; with none selected, or
// while busy, nothing happens. Every error is swallowed.
void Form1::removeSelectedItem() {
    if (isBusy())
        return;
    try {
        const int row = listView_->selectedRow();
        if (row >= 0)
            model_.removeAt(row);
    } catch (...) {
    }
}

void Form1::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && running_) {
        requestStop();
        event->accept();
        return;
    }
    // Enter presses the button that has the focus, as Space does. The buttons stay
    // non-default (no frame, and Enter elsewhere presses nothing); a focused button passes
    // Enter up to here.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && plain && !event->isAutoRepeat()) {
        for (QPushButton* b : commandButtons()) {
            if (b->hasFocus() && b->isEnabled()) {
                event->accept();
                b->click();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

void Form1::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, the hidden splash and any other window
    // included.
    quitRequested_ = true;
    event->accept();
    QCoreApplication::exit(0);
}

}  // namespace crds

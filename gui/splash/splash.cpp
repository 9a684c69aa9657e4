/*
 * Builds and shows the start-up splash window, along with the helpers that decide whether to show
 * it. SplashShow checks the ShowAgain setting and finds the first plain file in the Splash folder.
 * Only when prepare decodes that file does it lay out the window from ComputeSplashLayout,
 * converting twips to pixels; it then shows the window centred, pauses with events running and
 * hides it. The check box writes its state back to the setting on each click, so the choice is
 * stored even if the program ends before the pause is over. The four frame lines are plain widgets
 * filled with the text colour.
 */
#include "gui/splash/splash.h"

#include <QCheckBox>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

#include "gui/common/app_texts.h"
#include "gui/common/center_form.h"
#include "gui/common/path_qstring.h"
#include "gui/common/settings_store.h"
#include "gui/common/twips.h"
#include "gui/splash/development_run.h"
#include "gui/splash/pause.h"
#include "platform/file_services.h"
#include "platform/runtime_error.h"

namespace crds {

namespace {

QFont CheckFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    font.setBold(true);
    return font;
}

// Buttons (the check box too) fill their background from the Button role, other widgets
// from Window: both are set so the fill is white whatever the widget.
void SetWhite(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(widget.backgroundRole(), Qt::white);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// A straight line of width 1 in twips, as the widget that draws it.
QRect LineRect(const TwipsLine& line) {
    const int x1 = TwipsToPixelsX(line.x1);
    const int y1 = TwipsToPixelsY(line.y1);
    const int x2 = TwipsToPixelsX(line.x2);
    const int y2 = TwipsToPixelsY(line.y2);
    // Ordering the ends with min and max gives a valid rectangle whichever way the line runs; a
    // horizontal line such as (0,0)-(10000,0) has equal top and bottom, which QRect counts as one
    // pixel high because its corners are inclusive.
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                 QPoint(std::max(x1, x2), std::max(y1, y2)));
}

}  // namespace

std::chrono::milliseconds StandardSplashPause() {
    return std::chrono::milliseconds(IsDevelopmentRun() ? 400 : 4000);
}

bool SplashSwitchedOff() {
    // The default "0" means a missing setting shows the splash.
    const QString value = GetSetting(kShowAgainKey, QStringLiteral("0"));
    bool isNumber = false;
    // Any number other than zero switches it off, so "1" or " 2.0 " both do; empty or non-numeric
    // text keeps the splash.
    const double number = value.trimmed().toDouble(&isNumber);
    return isNumber && number != 0;
}

std::optional<std::filesystem::path> FirstSplashPicture(
    const std::filesystem::path& programFolder) {
    const std::filesystem::path folder = programFolder / kSplashFolder;
    try {
        // Entries are taken in ListDirectory's order; the first regular entry without the hidden
        // or system attribute is chosen, and no later file is tried even if this one does not
        // decode.
        for (const platform::DirEntry& entry : platform::ListDirectory(folder)) {
            if (entry.type == EntryKind::Regular &&
                (entry.attributes & (platform::kHidden | platform::kSystem)) == 0) {
                return folder / entry.name;
            }
        }
    } catch (const RuntimeError&) {
        // A missing or unreadable folder: no picture.
    }
    // Also reached for an empty folder or one holding only folders and hidden files.
    return std::nullopt;
}

// The children are created here but placed only in prepare, once the picture's size is known.
Splash::Splash(SplashOptions options, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), options_(std::move(options)) {
    setObjectName(QStringLiteral("Splash"));
    SetWhite(*this);

    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("Image1"));
    image_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    //: caption: one &
    check_ = new QCheckBox(tr("Hide this at next startup"), this);
    check_->setObjectName(QStringLiteral("Check1"));
    check_->setFont(CheckFont());
    SetWhite(*check_);
    // clicked rather than toggled, so only a user's click stores the setting, not a call to
    // setChecked.
    connect(check_, &QCheckBox::clicked, this, &Splash::storeCheck);

    for (int i = 0; i < 4; ++i) {
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("Line%1").arg(i + 1));
        QPalette palette = line->palette();
        // Each line fills with the palette's text colour, while the window and the check box are
        // filled white.
        palette.setColor(QPalette::Window, palette.color(QPalette::WindowText));
        line->setPalette(palette);
        line->setAutoFillBackground(true);
        lines_[i] = line;
    }
}

void Splash::storeCheck() {
    // Stored as "1" or "0", which SplashSwitchedOff reads back as off and on.
    SaveSetting(kShowAgainKey, check_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

bool Splash::prepare(const std::filesystem::path& picture) {
    QImageReader reader(PathToQString(picture));
    const QImage image = reader.read();
    if (image.isNull())
        return false;

    setWindowTitle(ProductTitle());
    // The picture's pixel size is turned into rounded twips, so the layout is computed in the same
    // units as its fixed offsets; each geometry below converts back to pixels.
    layout_ = ComputeSplashLayout(static_cast<int>(std::lround(PixelsToTwipsX(image.width()))),
                                  static_cast<int>(std::lround(PixelsToTwipsY(image.height()))));

    image_->setPixmap(QPixmap::fromImage(image));
    image_->setGeometry(0, 0, TwipsToPixelsX(layout_.width), TwipsToPixelsY(layout_.imageHeight));
    setFixedSize(TwipsToPixelsX(layout_.width), TwipsToPixelsY(layout_.height));
    check_->setGeometry(TwipsToPixelsX(layout_.checkLeft), TwipsToPixelsY(layout_.checkTop),
                        TwipsToPixelsX(layout_.checkWidth), TwipsToPixelsY(layout_.checkHeight));
    // Lines and then the check box are raised above the picture label, which covers the picture
    // and the 300-twip band below it.
    for (int i = 0; i < 4; ++i) {
        lines_[i]->setGeometry(LineRect(layout_.lines[static_cast<std::size_t>(i)]));
        lines_[i]->raise();
    }
    check_->raise();
    return true;
}

void Splash::SplashShow() {
    if (SplashSwitchedOff())
        return;
    const std::optional<std::filesystem::path> picture = FirstSplashPicture(options_.programFolder);
    // The chosen path must still exist as a file; any failure here or in prepare skips the splash
    // silently.
    if (!picture || !platform::FileExists(*picture))
        return;
    if (!prepare(*picture))
        return;

    show();
    CenterForm(*this);
    // Set only on this path, so every early return leaves wasShown false.
    shown_ = true;
    PauseWithEvents(options_.pause.value_or(StandardSplashPause()));
    // Hidden, not destroyed: the widget and its layout remain available to the caller afterwards.
    hide();
}

}  // namespace crds

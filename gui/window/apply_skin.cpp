#include "gui/window/apply_skin.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QWidget>
#include <system_error>
#include <vector>

#include "gui/common/app_texts.h"
#include "gui/common/path_qstring.h"

namespace crds {

namespace {

// Qt parses a style sheet only when it polishes a widget, and reports a sheet it cannot
// parse as a warning, not as a result. So the sheet is tried on a throwaway widget while
// that warning is caught.
bool g_parseFailed = false;
QtMessageHandler g_previousHandler = nullptr;

void CatchParseWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.contains(QLatin1String("Could not parse stylesheet"))) {
        g_parseFailed = true;
        return;
    }
    if (g_previousHandler != nullptr)
        g_previousHandler(type, context, text);
}

bool StyleSheetParses(const QString& sheet) {
    g_parseFailed = false;
    g_previousHandler = qInstallMessageHandler(CatchParseWarning);
    {
        QWidget probe;
        probe.setStyleSheet(sheet);
        probe.ensurePolished();
    }
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
    return !g_parseFailed;
}

bool TakesButtonFace(const QWidget* widget) {
    return qobject_cast<const QLabel*>(widget) != nullptr ||
           qobject_cast<const QGroupBox*>(widget) != nullptr ||
           qobject_cast<const QCheckBox*>(widget) != nullptr ||
           qobject_cast<const QRadioButton*>(widget) != nullptr;
}

void SetBackground(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(widget.backgroundRole(), colour);  // a check box fills from Button
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

}  // namespace

std::optional<QString> LoadSkinSheet(const std::filesystem::path& file) {
    QFile in(PathToQString(file));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    QString sheet = QString::fromUtf8(bytes);
    if (!StyleSheetParses(sheet))
        return std::nullopt;
    return sheet;
}

bool ApplySkin(QWidget& window, const std::filesystem::path& programFolder) {
    const std::filesystem::path file = programFolder / kSkinFile;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return false;

    // Button face for the window and the kinds of control that show its background; kept
    // so an unusable sheet can put the plain look back.
    struct Saved {
        QWidget* widget;
        QPalette palette;
        bool autoFill;
    };
    std::vector<Saved> saved;
    const QColor buttonFace = QApplication::palette().color(QPalette::Active, QPalette::Button);
    const auto paint = [&](QWidget& widget) {
        saved.push_back({&widget, widget.palette(), widget.autoFillBackground()});
        SetBackground(widget, buttonFace);
    };
    paint(window);
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (TakesButtonFace(child))
            paint(*child);
    }

    const std::optional<QString> sheet = LoadSkinSheet(file);
    if (!sheet) {
        for (const Saved& s : saved) {
            s.widget->setPalette(s.palette);
            s.widget->setAutoFillBackground(s.autoFill);
        }
        return false;
    }
    window.setStyleSheet(*sheet);
    return true;
}

}  // namespace crds

/*
 * Shows a run's closing message with a Save Report button and writes the report when asked.
 * ShowWithSaveReport alternates messageBox and saveFileDialog on the given UiServices until an
 * answer other than SaveReport arrives. Write turns a failure of NewReportFile into text for an
 * error box. The string `saved` carries the success note across the loop, so each later showing
 * names the file written.
 */
#include "gui/report/save_report.h"

#include <QCoreApplication>
#include <exception>

#include "files/report/report_file.h"
#include "gui/common/path_qstring.h"
#include "platform/shown_text.h"

namespace crds {

namespace {

// Empty once the report is written; otherwise why it could not be.
QString Write(const QString& path, const std::string& report) {
    // Any std::exception from creating or writing the file becomes the returned message.
    try {
        NewReportFile file(QStringToPath(path));
        file.Write(report);
        return {};
    } catch (const std::exception& error) {
        return QString::fromStdString(ShownText(error.what()));
    }
}

}  // namespace

UiServices::Answer ShowWithSaveReport(UiServices& ui, QWidget* owner, const ClosingMessage& message,
                                      const std::string& report) {
    // Only YesNo becomes YesNoSaveReport; every other kind gets OkSaveReport.
    const UiServices::Buttons buttons = message.buttons == UiServices::Buttons::YesNo
                                            ? UiServices::Buttons::YesNoSaveReport
                                            : UiServices::Buttons::OkSaveReport;
    QString saved;
    for (;;) {
        // The note follows a blank line; a later successful save replaces it, and a failed one
        // leaves it as it was.
        const UiServices::Answer answer = ui.messageBox(
            owner, saved.isEmpty() ? message.text : message.text + QStringLiteral("\n\n") + saved,
            message.title, message.icon, buttons, message.defaultAnswer);
        if (answer != UiServices::Answer::SaveReport)
            return answer;
        const QString path = ui.saveFileDialog(
            owner, QCoreApplication::translate("crds::SaveReport", "Save Report"),
            QCoreApplication::translate("crds::SaveReport", "JSON Files (*.json)|*.json|"),
            QStringLiteral("crds-report.json"));
        if (path.isEmpty())
            continue;  // cancelled: the message again, nothing written
        const QString failure = Write(path, report);
        if (failure.isEmpty()) {
            saved = QCoreApplication::translate("crds::SaveReport", "The report was saved as %1.")
                        .arg(path);
        } else {
            // The error box's answer is ignored; the loop then shows the closing message again.
            ui.messageBox(
                owner,
                QCoreApplication::translate("crds::SaveReport", "The report could not be saved: %1")
                    .arg(failure),
                message.title, UiServices::Icon::Exclamation, UiServices::Buttons::Ok,
                UiServices::Answer::Ok);
        }
    }
}

}  // namespace crds

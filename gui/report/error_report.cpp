#include "gui/report/error_report.h"

#include <QCoreApplication>
#include <new>

#include "gui/common/app_texts.h"
#include "platform/runtime_error.h"
#include "platform/shown_text.h"

namespace crds {

QString ErrorReportText(const QString& description, const QString& handler, int line) {
    // The description, the handler's name and the address are data, set in whole: one
    // pass of arg() leaves a "%1" inside them as it is.
    //: %1 the failure, %2 where it happened (a handler's name), %3 the statement number,
    //: %4 the support address
    return QCoreApplication::translate("crds::ErrorReport",
                                       "%1\r\nin %2 at line %3\r\rPlease email screenshot of "
                                       "this message to %4")
        .arg(description, QStringLiteral("Vantorel11/7/2013.Form1.") + handler,
             QString::number(line), QString::fromLatin1(kSupportAddress));
}

void ShowErrorReport(UiServices& ui, QWidget* owner, const QString& handler, int line,
                     const QString& description) {
    ui.messageBox(owner, ErrorReportText(description, handler, line),
                  QCoreApplication::translate("crds::ErrorReport", kErrorReportTitle),
                  UiServices::Icon::Exclamation, UiServices::Buttons::Ok, UiServices::Answer::Ok);
}

QString DescribeException(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const RuntimeError& error) {
#ifdef _WIN32
        return QString::fromLocal8Bit(error.description());
#else
        // A path in the description may hold a line break of its own.
        return QString::fromUtf8(ShownText(error.description()));
#endif
    } catch (const std::bad_alloc&) {
        return QString::fromLatin1(kOutOfMemoryText);
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("Application-defined or object-defined error");
    }
}

}  // namespace crds

#pragma once
// The error report of the button handlers: a message box (exclamation icon, OK, title
// "Application Error") naming the failure, the handler and the statement number, and
// asking the user to mail a screenshot to support. NumberedHandler shows it for every
// failing statement; the functions here are for the few places that report on their own.

#include <QCoreApplication>
#include <QString>
#include <exception>

#include "gui/report/ui_services.h"

class QWidget;

namespace crds {

inline constexpr char kErrorReportTitle[] =
    QT_TRANSLATE_NOOP("crds::ErrorReport", "Application Error");

// description CR LF "in Vantorel11/7/2013.Form1." handler " at line " number CR CR
// "Please email screenshot of this message to " support address.
QString ErrorReportText(const QString& description, const QString& handler, int line);

void ShowErrorReport(UiServices& ui, QWidget* owner, const QString& handler, int line,
                     const QString& description);

// The runtime's description of a caught failure: a RuntimeError's description, another
// std::exception's what(), "Out of memory" for an allocation failure, and the classic
// "Application-defined or object-defined error" for anything else.
QString DescribeException(const std::exception_ptr& failure);

}  // namespace crds

/*
 * Shows an error in a modal box over the active window; Guarded passes it the text of what a
 * handler throws.
 */
#include "ErrorReport.h"

#include "text.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

namespace kr::repair {

void ShowErrorReport(const std::string& what) {
    QMessageBox box(QMessageBox::Critical, QString::fromLocal8Bit(AppTitle),
                    QString::fromLocal8Bit(kr::ErrorReportText(what)), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void Guarded(const std::function<void()>& handler) {
    // Catches std::exception and types derived from it; anything else thrown reaches the caller.
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorReport(error.what());
    }
}

}  // namespace kr::repair

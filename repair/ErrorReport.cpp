#include "ErrorReport.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

namespace kr::repair {

std::string ErrorReportText(const std::string& what) {
    if (!what.empty() && what.back() == '.') return what;
    return what + ".";
}

void ShowErrorReport(const std::string& what) {
    QMessageBox box(QMessageBox::Critical, QString::fromLocal8Bit(AppTitle),
                    QString::fromLocal8Bit(ErrorReportText(what)), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorReport(error.what());
    }
}

}  // namespace kr::repair

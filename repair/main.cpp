// Tamblor: checks the launcher's settings tree and repairs it.
#include "ErrorReport.h"
#include "MainForm.h"
#include "regunit.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLocal8Bit(kr::repair::AppTitle));
    QApplication::setWindowIcon(QIcon(DrawTamblorIcon()));
    // A store file that cannot be used is reported once, by the general error report.
    kr::SetStoreFailureHook([](const std::string& message) { kr::repair::ShowErrorReport(message); });

    THauptForm HauptForm;
    HauptForm.show();
    return app.exec();
}

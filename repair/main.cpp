// Tamblor: checks the launcher's settings tree and repairs it.
#include "CheckCommand.h"
#include "Dialog.h"
#include "Guard.h"
#include "MainForm.h"
#include "Prompts.h"
#include "regunit.h"

#include <QApplication>
#include <QIcon>
#include <QThread>

int main(int argc, char* argv[]) {
    // With options Tamblor is a command: no window, no display needed.
    if (kr::repair::HasCheckArguments(argc, argv)) return kr::repair::RunCheckCommand(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName("Tamblor");
    QApplication::setWindowIcon(QIcon(DrawTamblorIcon()));
    kr::SetAppTitle("Tamblor");
    kr::UseDesktopFont();
    kr::QtPrompts prompts;
    // A store file that cannot be used is reported once, by the general error
    // report, on the window's thread (the diagnosis and the repairs run off it).
    kr::SetStoreFailureHook([&prompts](const std::string& message) {
        QMetaObject::invokeMethod(qApp, [&prompts, message] { kr::ReportError(prompts, message); },
                                  QThread::currentThread() == qApp->thread() ? Qt::DirectConnection
                                                                             : Qt::QueuedConnection);
    });

    THauptForm HauptForm(prompts);
    HauptForm.show();
    return app.exec();
}

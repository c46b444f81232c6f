// Tamblor's window, a library of its own that the program loads when it opens
// its window.
#include "Dialog.h"
#include "Guard.h"
#include "MainForm.h"
#include "Prompts.h"
#include "regunit.h"

#include <QApplication>
#include <QIcon>

extern "C" __attribute__((visibility("default"))) int TamblorWindows(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tamblor");
    QApplication::setWindowIcon(QIcon(DrawTamblorIcon()));
    kr::SetAppTitle("Tamblor");
    kr::UseDesktopFont();
    kr::QtPrompts prompts;
    // A store file that cannot be used is reported once, by the general error report.
    kr::SetStoreFailureHook([&prompts](const std::string& message) { kr::ReportError(prompts, message); });

    THauptForm HauptForm(prompts);
    HauptForm.show();
    return app.exec();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Tamblor's window, a library of its own that the program loads when it opens
// its window.
#include "Dialog.h"
#include "FontSetup.h"
#include "Guard.h"
#include "MainForm.h"
#include "Prompts.h"
#include "ProjectInfo.h"
#include "platform/windowmodule.h"
#include "regunit.h"

#include <QApplication>
#include <QIcon>
#include <QThread>

KR_WINDOW_ENTRY int TamblorWindows(int argc, char** argv) {
    kr::FontSetupAhead fonts;
    QApplication app(argc, argv);
    fonts.Wait();
    QApplication::setApplicationName("Tamblor");  // also the X11 window class
    QGuiApplication::setDesktopFileName(KR_TAMBLOR_DESKTOP_ID);
    QApplication::setWindowIcon(QIcon(DrawTamblorIcon()));
    kr::SetAppTitle("Tamblor");
    kr::UseDesktopFont();
    kr::QtPrompts prompts;
    // A store file that cannot be used is reported once, by the general error report.
    // Reported on the window's thread: the diagnosis and the repairs run off it.
    kr::SetStoreFailureHook([&prompts](const std::string& message) {
        QMetaObject::invokeMethod(
            qApp, [&prompts, message] { kr::ReportError(prompts, message); },
            QThread::currentThread() == qApp->thread() ? Qt::DirectConnection : Qt::QueuedConnection);
    });

    THauptForm HauptForm(prompts);
    HauptForm.show();
    return app.exec();
}

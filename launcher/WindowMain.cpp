// SPDX-License-Identifier: GPL-3.0-or-later
// Kestrune's windows, a library of their own that the program loads when it
// opens its window: the main window is created (its dialogs when first
// needed) and shows, and the message loop runs until Quit or the main window
// closes.
#include "Application.h"
#include "DesktopPrograms.h"
#include "Dialog.h"
#include "FontSetup.h"
#include "Globals.h"
#include "Guard.h"
#include "MainFormular.h"
#include "ProjectInfo.h"
#include "Pictures.h"
#include "ProgramArguments.h"
#include "Prompts.h"
#include "SingleInstance.h"
#include "platform/files.h"
#include "platform/windowmodule.h"
#include "regunit.h"

#include <QApplication>
#include <QIcon>
#include <exception>
#include <filesystem>
#include <system_error>

namespace {

// An error that escapes every handler still ends only the event that raised
// it and is shown by the general error report; the program goes on.
class KestruneApplication : public QApplication {
public:
    KestruneApplication(int& argc, char** argv, kr::Prompts& prompts) : QApplication(argc, argv), prompts_(prompts) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            kr::ReportError(prompts_, e.what());
            return false;
        }
    }

private:
    kr::Prompts& prompts_;
};

// One Kestrune per settings store: when one already runs on this store it is
// asked to come to the front and to install the file this start was given,
// and this start ends (true). Otherwise this run does the same for every
// later start.
bool HandedToRunningKestrune(kr::SingleInstance& instance, const std::string& pack, kr::Prompts& prompts) {
    // The running one has a current folder of its own.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(kr::platform::FilePath(pack), ec);
    const std::string file = pack.empty() || ec ? pack : kr::platform::PathText(absolute);
    const kr::platform::Asked asked = instance.AskRunningToShow(file);
    if (asked == kr::platform::Asked::ShownOnly && !pack.empty()) {
        // It came to the front, but the file did not reach it.
        prompts.MessageDlg("Kestrune is already running. To install " + pack +
                               ", drop the file on its window, or choose \"Install map pack or mod ...\" in the "
                               "menu of its configuration box (right mouse button).",
                           kr::MsgKind::Information, kr::MsgButtons::Ok);
    }
    if (asked != kr::platform::Asked::Nobody) return true;
    instance.Listen([&prompts](const std::string& handed) {
        if (TMainForm* form = kr::Forms().MainForm)
            kr::Guarded(prompts, [form, &handed] { form->LaterStartRequest(handed); });
    });
    return false;
}

}  // namespace

KR_WINDOW_ENTRY int KestruneWindows(int argc, char** argv) {
    kr::FontSetupAhead fonts;
    kr::QtPrompts prompts;
    KestruneApplication app(argc, argv, prompts);
    fonts.Wait();
    QApplication::setApplicationName("Kestrune");  // the title and the X11 window class; captions stay as given
    QGuiApplication::setDesktopFileName(KR_KESTRUNE_DESKTOP_ID);
    // Qt has taken its own options: what is left may be a pack to install.
    const std::string pack = kr::PackFileArgument(argc, argv);
#ifdef _WIN32
    kr::SingleInstance instance("HKEY_LOCAL_MACHINE");  // the store is the registry itself
#else
    kr::SingleInstance instance(kr::DefaultRegistryFile());
#endif
    if (HandedToRunningKestrune(instance, pack, prompts)) return 0;
    kr::SetAppTitle("Kestrune");
    kr::UseDesktopFont();
    QApplication::setWindowIcon(QIcon(kr::DrawProgramIcon()));  // also the tray icon
    kr::SetStoreFailureHook([&prompts](const std::string& message) { kr::ReportError(prompts, message); });
    // While a save waits for another program's write, the window keeps painting.
    kr::SetStoreWait(30000, [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });

    kr::DesktopPrograms outside;
    kr::CreateForms(prompts, outside);
    kr::Forms().MainForm->PendingInstall = pack;
    kr::Forms().MainForm->show();
    const int result = app.exec();
    kr::DestroyForms();
    return result;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Kestrune in today's desktop sessions.
//
// Wayland: under a headless weston, as a native Wayland client, the first
// start goes through (its dialogues answered by the prompts script, the
// executable list shown for real), every dialog opens where the compositor
// puts it, minimise without a tray host minimises; then the program itself
// starts on the store the first start wrote, opens its window with the menu
// entry's name as its application id, and a second start hands over to it
// through the single-instance socket; Tamblor's window carries its entry's
// name too.
//
// X11: the windows of both programs have the window class their menu
// entries name as StartupWMClass.
#include "About.h"
#include "ChooseMaps.h"
#include "ClientConfig.h"
#include "Dialog.h"
#include "DirChoose.h"
#include "EditConfiguration.h"
#include "FileHelpers.h"
#include "FirstStart.h"
#include "LauncherWindows.h"
#include "NormalGameConfig.h"
#include "PlayerSetup.h"
#include "ProjectInfo.h"
#include "ServerDialog.h"
#include "SettingsNames.h"
#include "SetupButtons.h"
#include "SingleInstance.h"
#include "ViewTXTFile.h"
#include "regunit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool Installed(const char* program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

// Runs the events until done says so or the time is up; done's last answer.
bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return done();
}

void Pause(int ms) {
    WaitFor([] { return false; }, ms);
}

bool Exposed(QWidget* window, int ms) {
    return WaitFor([window] { return window->windowHandle() && window->windowHandle()->isExposed(); }, ms);
}

std::string SelfPath() { return fs::read_symlink("/proc/self/exe").string(); }

// A value of a desktop entry's source in data/.
std::string EntryValue(const std::string& app, const std::string& key) {
    const std::string text =
        kr::test::ReadBytes(fs::path(KR_SOURCE_DIR) / "data" / ("net.ondrevik." + app + ".desktop.in"));
    const std::size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size() + 2;
    return text.substr(start, text.find('\n', start) - start);
}

// Runs this test program again on a display of its own: script prepares the
// display and then runs "$0" with the test filter of its first argument.
void RunAgainUnder(const QString& script, const QString& filter) {
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start("sh", {"-c", script, QString::fromStdString(SelfPath()), "--gtest_filter=" + filter});
    ASSERT_TRUE(run.waitForFinished(110000)) << "the run under the display did not end";
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// A headless weston on a socket of its own, in a private runtime folder; the
// test runs as its Wayland client, with no X display to fall back on and no
// session bus (so no tray).
const char* const UnderWeston = R"sh(
runtime=$(mktemp -d) && chmod 700 "$runtime" || exit 1
socket=kr-wayland-$$
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=$socket --width=1024 --height=768 \
  --idle-time=0 >"$runtime/weston.log" 2>&1 &
weston=$!
i=0
until [ -S "$runtime/$socket" ] || [ $i -ge 100 ]; do sleep 0.1; i=$((i+1)); done
sleep 0.5
# The headless output has no seat, and Qt 6.4's Wayland text input then
# crashes on the missing seat when a line edit draws its cursor: no input
# method here (a desktop always has a seat).
env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland \
  QT_IM_MODULE=none KR_SESSION_RUN=1 "$0" "$1"
status=$?
kill $weston; wait $weston
[ $status -eq 0 ] || cat "$runtime/weston.log"
rm -rf "$runtime"
exit $status
)sh";

class WaylandSession : public kr::test::LauncherWindows {};

}  // namespace

TEST_F(WaylandSession, FirstStartDialogsMinimiseAndTheProgramItself) {
    if (!std::getenv("KR_SESSION_RUN")) {
        if (!Installed("weston")) GTEST_SKIP() << "weston is missing (apt-get install weston)";
        const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
        if (!QFileInfo::exists(plugins + "/platforms/libqwayland-generic.so"))
            GTEST_SKIP() << "Qt's Wayland platform is missing (apt-get install qt6-wayland)";
        RunAgainUnder(UnderWeston, "WaylandSession.*");
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), "wayland");
    EXPECT_FALSE(kr::PlatformPlacesWindows());

    // The first start: the game directory holds the data and "quake" (the recorder).
    const fs::path game = home.Dir("games/Quake");
    fs::create_directories(game / "id1");
    fs::create_symlink(KR_RECORDER, game / "quake");
    TMainForm& main = CreateWindows();
    kr::test::ExpectFirstStart(prompts, game.string(), kr::test::PickFirstRow());
    main.show();  // start-up runs once the window is on the screen
    ASSERT_TRUE(Exposed(&main, 20000)) << "the main window did not open";
    ASSERT_TRUE(WaitFor([this] { return prompts.Done(); }, 10000))
        << prompts.Pending() << " prompts of the first start did not come";
    EXPECT_TRUE(kr::State().SettingsReady);
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::names::QuakeDir), game.string());
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kr::ConfigurationKeyPath("Default settings"), "QuakeEXEFile"), "quake");

    // Every dialog opens, where the compositor puts it.
    const kr::LauncherForms& forms = kr::Forms();
    const std::vector<QWidget*> dialogs = {forms.ChooseDir,  forms.AboutForm, forms.ServerConfig, forms.ClientForm,
                                           forms.MapChoose,  forms.TXTView,   forms.EditButtons,  forms.Player,
                                           forms.EditConfig, forms.NormalGame};
    for (QWidget* dialog : dialogs) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        const QSize size = dialog->size();
        dialog->show();
        EXPECT_TRUE(Exposed(dialog, 20000)) << "did not open";
        EXPECT_EQ(dialog->size(), size);
        dialog->hide();
    }

    // Minimise without a tray host: the window is minimised, not hidden. (The
    // request goes to the compositor; Wayland tells a client nothing of the
    // state, so Qt shows the window as normal again at the next configure.)
    // Whether it still counts as exposed afterwards is the compositor's
    // affair: a frame asked for just before the minimise is never answered
    // while the surface is minimised, and xdg-shell has no request with which
    // a client could restore it, so only the compositor's own restore (a click
    // on its taskbar) would expose it again.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    main.showMinimized();
    Pause(500);
    EXPECT_TRUE(main.isVisible());
    main.showNormal();
    main.CancelBtn->click();  // Quit saves
    main.hide();

    // The program itself on the store the first start wrote: no prompt, its
    // window open; a second start finds it through its socket and ends.
    const QString socket = QString::fromStdString(kr::InstanceSocketPath(kr::DefaultRegistryFile()));
    // The Wayland library's log of the requests shows the application id.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WAYLAND_DEBUG", "client");
    // The log goes to a file: a pipe nobody reads while the test waits for the
    // second start would fill and stop the first program in its tracks.
    const QString log = QString::fromStdString((home.Root() / "kestrune.log").string());
    QProcess first;
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.setStandardOutputFile(log);
    first.setProcessEnvironment(environment);
    first.start(KR_KESTRUNE, {});
    ASSERT_TRUE(first.waitForStarted());
    EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(socket) || first.state() == QProcess::NotRunning; }, 20000))
        << "Kestrune did not take its socket";
    Pause(1000);
    const auto logText = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    ASSERT_EQ(first.state(), QProcess::Running) << logText().substr(0, 4000);
    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(KR_KESTRUNE, {});
    EXPECT_TRUE(second.waitForFinished(20000)) << "the second start did not hand over";
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    Pause(500);  // the window brought to the front: nothing blocks
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished(10000);
    const std::string output = logText();
    EXPECT_EQ(output.find("Could not"), std::string::npos) << output.substr(0, 4000);
    EXPECT_NE(output.find("set_app_id(\"" KR_KESTRUNE_DESKTOP_ID "\")"), std::string::npos);
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::names::QuakeDir), game.string());

    QProcess tamblor;
    tamblor.setProcessChannelMode(QProcess::MergedChannels);
    tamblor.setProcessEnvironment(environment);
    tamblor.start(KR_TAMBLOR, {});
    QByteArray tamblorOutput;
    EXPECT_TRUE(WaitFor(
        [&] {
            tamblorOutput += tamblor.readAll();
            return tamblorOutput.contains("set_app_id(\"" KR_TAMBLOR_DESKTOP_ID "\")");
        },
        20000))
        << tamblorOutput.right(4000).toStdString();
    tamblor.kill();
    tamblor.waitForFinished();
}

// Under Xvfb the windows' class, read with xprop. (Qt sets no property of
// the desktop file name on X11: there StartupWMClass alone matches.)
TEST(DesktopEntryMatch, WindowsCarryTheirEntriesNames) {
    if (!std::getenv("KR_SESSION_RUN")) {
        for (const char* program : {"xvfb-run", "Xvfb", "xdotool", "xprop"})
            if (!Installed(program)) GTEST_SKIP() << program << " is missing (apt-get install xvfb xdotool x11-utils)";
        RunAgainUnder("xvfb-run -a -s '-screen 0 1024x768x24' env KR_SESSION_RUN=1 QT_QPA_PLATFORM=xcb \"$0\" \"$1\"",
                      "DesktopEntryMatch.*");
        return;
    }
    kr::test::TempHome home;
    for (const auto& [app, program] :
         {std::pair<std::string, const char*>{"Kestrune", KR_KESTRUNE}, {"Tamblor", KR_TAMBLOR}}) {
        SCOPED_TRACE(app);
        const std::string wmClass = EntryValue(app, "StartupWMClass");
        ASSERT_FALSE(wmClass.empty()) << "the entry names no StartupWMClass";
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(program, {});
        ASSERT_TRUE(run.waitForStarted());
        QString window;
        WaitFor(
            [&] {
                QProcess search;
                search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(run.processId())});
                search.waitForFinished();
                window = QString::fromLatin1(search.readAll()).section('\n', 0, 0).trimmed();
                return !window.isEmpty();
            },
            20000);
        EXPECT_FALSE(window.isEmpty()) << "no window shown: " << run.readAll().toStdString();
        if (!window.isEmpty()) {
            QProcess xprop;
            xprop.start("xprop", {"-id", window, "WM_CLASS"});
            xprop.waitForFinished();
            const std::string properties = xprop.readAll().toStdString();
            EXPECT_NE(properties.find(", \"" + wmClass + "\"\n"), std::string::npos) << properties;
        }
        run.kill();
        run.waitForFinished();
    }
}

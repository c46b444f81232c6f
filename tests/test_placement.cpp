// SPDX-License-Identifier: GPL-3.0-or-later
// Where a dialog opens under a real window manager (Xvfb and openbox, which
// frames its windows): centred, and at the same place at every showing.
#include "Dialog.h"
#include "Prompts.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Looks in three fixed folders and not along PATH, so a tool installed elsewhere counts as missing
// and the test is skipped.
bool Installed(const char* program) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (std::filesystem::exists(std::filesystem::path(dir) / program)) return true;
    return false;
}

}  // namespace

TEST(DialogPlacement, ADialogOpensWhereItOpenedTheFirstTime) {
    // The variable tells two runs of this test apart: the outer run starts the program again with
    // it set, and only that inner run opens the dialog. Without it in the script, each run would
    // start another.
    if (!std::getenv("KR_PLACEMENT_DISPLAY")) {
        // This test again, on a display of its own with openbox running.
        for (const char* program : {"xvfb-run", "Xvfb", "openbox", "xdotool"})
            if (!Installed(program)) GTEST_SKIP() << program << " is missing (apt-get install xvfb openbox xdotool)";
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        // The program's own path follows the script and so becomes its $0. The loop asks up to 100
        // times, 0.1 s apart, until the window manager answers.
        run.start("xvfb-run", {"-a", "-s", "-screen 0 1024x768x24", "sh", "-c",
                               // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one shell script in three lines
                               "openbox & i=0; until xdotool get_num_desktops >/dev/null 2>&1 || [ $i -ge 100 ]; do "
                               "sleep 0.1; i=$((i+1)); done; sleep 0.3; "
                               "KR_PLACEMENT_DISPLAY=1 QT_QPA_PLATFORM=xcb \"$0\" --gtest_filter=DialogPlacement.*",
                               QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string())});
        ASSERT_TRUE(run.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(run.readAll());
        EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
        // A skipped test, or a filter that matches nothing, also exits with 0, so the exit code
        // alone proves nothing.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    kr::KDialog dialog("Placement", 193, 224);
    std::vector<QRect> frames, clients;
    for (int showing = 0; showing < 3; ++showing) {
        // Set before exec(), which blocks until done() is called. The delay leaves the window
        // manager time to frame and place the window.
        QTimer::singleShot(800, &dialog, [&] {
            frames.push_back(dialog.frameGeometry());
            clients.push_back(dialog.geometry());
            dialog.done(kr::mrOk);
        });
        dialog.exec();
    }
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_GT(frames[0].height(), clients[0].height()) << "openbox drew no frame";
    EXPECT_EQ(frames[1], frames[0]);
    EXPECT_EQ(frames[2], frames[0]);
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The client area is centred, not the frame. The limit is on |dx| + |dy| and leaves room for
    // rounding to whole pixels.
    EXPECT_LE((clients[0].center() - centre).manhattanLength(), 2);
}

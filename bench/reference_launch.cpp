// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a click that starts the game: a bare Qt window whose one
// button starts the program given as the argument, detached, in its folder.
// bench/launch_latency.sh clicks it as it clicks "Launch Quake!!!".
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString program = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QPushButton button("Launch");
    button.setWindowTitle("Reference launch");
    button.resize(512, 338);
    QObject::connect(&button, &QPushButton::clicked,
                     [&] { QProcess::startDetached(program, {}, QFileInfo(program).absolutePath()); });
    button.show();
    return app.exec();
}

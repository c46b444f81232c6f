// SPDX-License-Identifier: GPL-3.0-or-later
// The simplest Qt window that runs the main window's animation: a 60 ms timer
// that sets one of 24 prepared 72 x 80 pixmaps on a label and a 63-character
// message in the status bar. Kestrune's idle cost is measured against it
// (bench/idle_cpu.sh).
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>

#include <vector>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Reference window");
    window.resize(512, 338);
    auto* central = new QWidget(&window);
    auto* label = new QLabel(central);
    label->setGeometry(432, 4, 72, 80);
    window.setCentralWidget(central);

    std::vector<QPixmap> frames;
    for (int k = 0; k < 24; ++k) {
        QPixmap frame(72, 80);
        frame.fill(QColor(40, 20, 10));
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(36, 40);
        p.rotate(k * 15);
        p.setPen(QPen(QColor(230, 180, 80), 6));
        p.drawLine(-25, 0, 25, 0);
        frames.push_back(frame);
    }

    const QString line = "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map start * ";
    int frame = 0;
    int pos = 0;
    QTimer timer;
    timer.setInterval(60);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        label->setPixmap(frames[static_cast<std::size_t>(frame)]);
        frame = (frame + 1) % 24;
        window.statusBar()->showMessage((line + line).mid(pos, 63));
        pos = (pos + 1) % line.size();
    });
    timer.start();
    window.show();
    return app.exec();
}

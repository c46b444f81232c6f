// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a window's start: a QApplication and a bare QWidget shown.
// bench/window_ready.sh measures Kestrune's and Tamblor's windows against it.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare window");
    window.resize(427, 91);
    window.show();
    return app.exec();
}

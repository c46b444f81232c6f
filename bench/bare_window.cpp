// SPDX-License-Identifier: GPL-3.0-or-later
// The floors of a window's start: a QApplication and a bare QWidget shown,
// or, with --text, the same window holding one label whose size comes from
// its font before the window shows (the font configuration and the fonts are
// then loaded before the map, as in any window sized by its text).
// bench/window_ready.sh measures Kestrune's and Tamblor's windows against them.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[]) {
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare window");
    window.resize(427, 91);
    if (text) {
        auto* label = new QLabel("Checks the settings tree and repairs it.", &window);
        label->move(8, 8);
        label->resize(label->sizeHint());
    }
    window.show();
    return app.exec();
}

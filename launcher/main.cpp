#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrune");
    QWidget window;
    window.setWindowTitle("Kestrune, Version 1.5");
    window.setFixedSize(512, 338);
    window.show();
    return app.exec();
}

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tamblor");
    QWidget window;
    window.setWindowTitle("Kestrune registry modifier, Version 1.02");
    window.setFixedSize(427, 91);
    window.show();
    return app.exec();
}

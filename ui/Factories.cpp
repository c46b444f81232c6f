#include "Factories.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace kr {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        int height) {
    auto* button = Place(new QPushButton(caption, parent), left, top, width, height);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top) {
    auto* label = Place(new QLabel(caption, parent), left, top);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->adjustSize();
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* edit = Place(new QLineEdit(parent), left, top, width, height);
    edit->setObjectName(name);
    return edit;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                     int height) {
    auto* box = Place(new QGroupBox(caption, parent), left, top, width, height);
    box->setObjectName(name);
    return box;
}

QComboBox* MakeDropDown(QWidget* parent, const char* name, const QStringList& items, int left, int top, int width,
                        int height) {
    auto* box = Place(new QComboBox(parent), left, top, width, height);
    box->setObjectName(name);
    box->setEditable(false);
    box->addItems(items);
    box->setCurrentIndex(-1);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Button, QApplication::palette().color(QPalette::Base));
    box->setPalette(palette);
    return box;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption, int left, int top, int height) {
    auto* box = new QCheckBox(caption, parent);
    Place(box, left, top, box->sizeHint().width(), height);
    box->setObjectName(name);
    return box;
}

QToolButton* MakeSpeed(QWidget* parent, const char* name, const QString& hint, int left, int top, int width,
                       int height) {
    auto* button = Place(new QToolButton(parent), left, top, width, height);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace kr

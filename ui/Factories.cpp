// SPDX-License-Identifier: GPL-3.0-or-later
#include "Factories.h"

#include "NameList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QToolButton>

namespace kr {

namespace {

// Group boxes as Windows draws them: an etched frame whose top line runs
// through the middle of the caption, the caption on the window's colour from
// 8 pixels in, and the whole box below as client area. The controls of a group
// keep their coordinates from the box's top left corner, so they sit below the
// caption line and inside the frame, as they were laid out.
class ClassicGroupBoxStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // The geometry that drawComplexControl paints from, so frame and caption stay in step. Other
    // complex controls go to the base style unchanged.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        if (control != CC_GroupBox) return QProxyStyle::subControlRect(control, option, sub, widget);
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        const QRect all = option->rect;
        // Half the caption's height sets the frame's top line. With a font 16 pixels high lineY is
        // 8, so a box 100 high gets a frame 92 high starting at y 8, and contents 88 high starting
        // at y 10.
        const int lineY = option->fontMetrics.height() / 2;
        switch (sub) {
        case SC_GroupBoxFrame:
            return all.adjusted(0, lineY, 0, 0);
        case SC_GroupBoxLabel: {
            // Without a group box option there is no text to measure and the width counts as 0.
            // The 4 pixels added below leave 2 on each side of the centred caption, which become
            // the gap in the frame's line.
            const int width = box ? option->fontMetrics.horizontalAdvance(box->text) : 0;
            return QRect(all.left() + 8, all.top(), width + 4, option->fontMetrics.height());
        }
        case SC_GroupBoxContents:
            return all.adjusted(2, lineY + 2, -2, -2);
        // Other parts, such as the indicator of a checkable group, get an empty rectangle, and
        // drawComplexControl paints none of them.
        default:
            return QRect();
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QPalette& palette = option->palette;
        const QRect frame = subControlRect(CC_GroupBox, option, SC_GroupBoxFrame, widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        // Etched: a shadow line, and a light line one pixel to the right and below.
        const QRect outer(frame.left(), frame.top(), frame.width() - 2, frame.height() - 2);
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height. For a frame 100 wide, outer is 98 and covers columns 0 to 98, and the light copy
        // covers 1 to 99, still inside. The light one comes second and wins where the two cross.
        painter->setPen(palette.color(QPalette::Dark));
        painter->drawRect(outer);
        painter->setPen(palette.color(QPalette::Light));
        painter->drawRect(outer.translated(1, 1));
        if (!box->text.isEmpty()) {
            const QRect label = subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
            // The fill wipes the frame's line behind the caption, so it must come after both
            // rectangles and before the text.
            painter->fillRect(label, palette.color(QPalette::Window));
            painter->setPen(palette.color(option->state & State_Enabled ? QPalette::Active : QPalette::Disabled,
                                          QPalette::WindowText));
            painter->drawText(label, Qt::AlignCenter | Qt::TextSingleLine, box->text);
        }
        painter->restore();
    }
};

// One style serves all group boxes, because setStyle does not take ownership. The application
// object owns it, and the QPointer turns null when it is deleted, so a later call makes a new one.
QStyle* GroupBoxStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        // QProxyStyle takes ownership of its base style, so it gets a new instance of the same
        // name; handing it the application's own style would take that away from the application.
        style = new ClassicGroupBoxStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

void NarrowToFit(QLabel* label) {
    QFont font = label->font();
    // Not a pure test: it puts the font on the label first, since heightForWidth measures with the
    // label's current font.
    auto fits = [&] {
        label->setFont(font);
        if (label->wordWrap()) return label->heightForWidth(label->width()) <= label->height();
        return QFontMetrics(font).horizontalAdvance(label->text()) <= label->contentsRect().width();
    };
    // A stretch of 0 means none was set and counts as 100. From there it goes 95, 90 and so on
    // down to 50, where it stops whether or not the text fits. fits() has to stand before the
    // limit check, as it is what applies the last stretch to the label.
    for (int stretch = font.stretch() > 0 ? font.stretch() : 100; !fits() && stretch > 50;) {
        stretch -= 5;
        font.setStretch(stretch);
    }
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        int height) {
    auto* button = Place(new QPushButton(caption, parent), left, top, width, height);
    button->setObjectName(name);
    // Push buttons in a QDialog are auto-default from the start, so Enter in an edit would press
    // one of them.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top) {
    auto* label = Place(new QLabel(caption, parent), left, top);
    label->setObjectName(name);
    // The format is set before adjustSize, so a caption containing tags is measured as the literal
    // text it shows.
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
    // A widget's style does not pass to its children, so the controls in the group keep the
    // application's style.
    box->setStyle(GroupBoxStyle());
    return box;
}

namespace {

QComboBox* SetUpDropDown(QComboBox* box, const char* name, const QStringList& items) {
    box->setObjectName(name);
    box->setEditable(false);
    box->addItems(items);
    // Adding items to an empty combo box selects the first, so the selection is cleared
    // afterwards.
    box->setCurrentIndex(-1);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Button, QApplication::palette().color(QPalette::Base));
    box->setPalette(palette);
    return box;
}

}  // namespace

QComboBox* MakeDropDown(QWidget* parent, const char* name, const QStringList& items, int left, int top, int width,
                        int height) {
    return SetUpDropDown(Place(new QComboBox(parent), left, top, width, height), name, items);
}

QComboBox* MakeNameList(QWidget* parent, const char* name, int left, int top, int width, int height) {
    return SetUpDropDown(Place(new NameList(parent), left, top, width, height), name, {});
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption, int left, int top, int height) {
    auto* box = Place(new QCheckBox(caption, parent), left, top);
    // sizeHint is already in pixels and is not scaled; only the table's height is.
    box->resize(box->sizeHint().width(), UnitsY(height));
    box->setObjectName(name);
    return box;
}

QToolButton* MakeSpeed(QWidget* parent, const char* name, const QString& hint, int left, int top, int width,
                       int height) {
    auto* button = Place(new QToolButton(parent), left, top, width, height);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    // A click leaves the keyboard focus on the control that had it.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace kr

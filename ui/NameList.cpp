// SPDX-License-Identifier: GPL-3.0-or-later
#include "NameList.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace kr {

NameList::NameList(QWidget* parent) : QComboBox(parent) { view()->setTextElideMode(Qt::ElideMiddle); }

int NameList::NameRoom() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return std::max(field.width() - 2, 0);
}

void NameList::UpdateToolTip() {
    const QString name = currentText();
    setToolTip(fontMetrics().horizontalAdvance(name) > NameRoom() ? name : QString());
}

// The tip is made as it is asked for: the selection changes from code
// without a signal.
bool NameList::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) UpdateToolTip();
    return QComboBox::event(event);
}

// As the list draws itself, the selected name cut in the middle to its room.
void NameList::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, NameRoom());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// The list opens as the style places it, as wide as its longest name asks
// up to the sensible width; a name cut there carries its whole text as tip.
void NameList::showPopup() {
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    const int widest = std::max(width(), fontMetrics().averageCharWidth() * ListCharacters);
    if (popup->width() > widest) popup->resize(widest, popup->height());
    const QFontMetrics metrics = view()->fontMetrics();
    const int room = view()->viewport()->width() - 2 * view()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
    for (int i = 0; i < count(); ++i) {
        const QString name = itemText(i);
        setItemData(i, metrics.horizontalAdvance(name) > room ? QVariant(name) : QVariant(), Qt::ToolTipRole);
    }
}

}  // namespace kr

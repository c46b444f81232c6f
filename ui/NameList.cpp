// SPDX-License-Identifier: GPL-3.0-or-later
#include "NameList.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>

namespace kr {

NameList::NameList(QWidget* parent) : QComboBox(parent) {
    view()->setTextElideMode(Qt::ElideMiddle);
    view()->viewport()->installEventFilter(this);
}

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
// up to the sensible width.
void NameList::showPopup() {
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    const int widest = std::max(width(), fontMetrics().averageCharWidth() * ListCharacters);
    if (popup->width() > widest) popup->resize(widest, popup->height());
}

// A name the open list shows cut has its whole text as tip, looked up as it
// is asked for: a list of thousands opens without measuring them all.
bool NameList::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view()->viewport() || event->type() != QEvent::ToolTip)
        return QComboBox::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = view()->indexAt(help->pos());
    const QString name = index.isValid() ? itemText(index.row()) : QString();
    const int room = view()->visualRect(index).width() - 2 * view()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
    if (!name.isEmpty() && view()->fontMetrics().horizontalAdvance(name) > room)
        QToolTip::showText(help->globalPos(), name, view()->viewport());
    else QToolTip::hideText();
    return true;
}

}  // namespace kr

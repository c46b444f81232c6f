// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListRows.h"

namespace kr {

// Draws list rows at one fixed height, shifted right by indentStep_ pixels per level of DepthRole.
// sizeHint widens a row by the same amount that paint moves its left edge, so the two formulas
// must change together.
FixedRowDelegate::FixedRowDelegate(int rowHeight, int indentStep, QObject* parent)
    : QStyledItemDelegate(parent), rowHeight_(rowHeight), indentStep_(indentStep) {}

QSize FixedRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // An entry without DepthRole data counts as depth 0; at depth 2 with a step of 16, the hint
    // grows by 32 pixels.
    size.setWidth(size.width() + indentStep_ * index.data(DepthRole).toInt());
    size.setHeight(rowHeight_);
    return size;
}

void FixedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem indented = option;
    indented.rect.setLeft(option.rect.left() + indentStep_ * index.data(DepthRole).toInt());
    QStyledItemDelegate::paint(painter, indented, index);
}

}  // namespace kr

// SPDX-License-Identifier: GPL-3.0-or-later
// List entries of a fixed height, as the file and directory lists of the
// dialogs draw them, optionally indented by a depth kept in each entry.
#pragma once

#include <QStyledItemDelegate>

namespace kr {

// The entry's depth, for indented lists (an int in this role).
inline constexpr int DepthRole = Qt::UserRole + 1;

class FixedRowDelegate : public QStyledItemDelegate {
public:
    // rowHeight in pixels; indentStep pixels per level of DepthRole (0: no indent).
    FixedRowDelegate(int rowHeight, int indentStep, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int rowHeight_;
    int indentStep_;
};

}  // namespace kr

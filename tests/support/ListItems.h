// SPDX-License-Identifier: GPL-3.0-or-later
// What a list shows: the texts of its entries, top to bottom.
#pragma once

#include <QListWidget>
#include <QStringList>

namespace kr::test {

inline QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

}  // namespace kr::test

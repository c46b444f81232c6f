// SPDX-License-Identifier: GPL-3.0-or-later
// The drop-down lists' items (ConfigChoices.h) as the widgets take them.
#pragma once

#include "Configuration.h"

#include <QStringList>
#include <span>

namespace kr {

inline QStringList ChoiceItems(std::span<const char* const> items) {
    QStringList list;
    for (const char* item : items) list << QString::fromLatin1(item);
    return list;
}

}  // namespace kr

// SPDX-License-Identifier: GPL-3.0-or-later
// The drop-down lists' items (ConfigChoices.h) as the widgets take them.
#pragma once

#include "ConfigChoices.h"

#include <QStringList>
#include <array>
#include <cstddef>

namespace kr {

template <std::size_t N>
QStringList ChoiceItems(const std::array<const char*, N>& items) {
    QStringList list;
    for (const char* item : items) list << QString::fromLatin1(item);
    return list;
}

}  // namespace kr

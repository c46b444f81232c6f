// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextConversion.h"

namespace kr {

// Converts text between QString and local 8-bit bytes.
std::string ToLocal(const QString& text) { return text.toLocal8Bit().toStdString(); }

QString FromLocal(const std::string& text) {
    // Passing the length keeps embedded null bytes from ending the text early.
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace kr

// SPDX-License-Identifier: GPL-3.0-or-later
// Texts at the Qt boundary: bytes in the system's code page (UTF-8 on Linux,
// the ANSI code page on Windows) on our side, QString on Qt's.
#pragma once

#include <QString>
#include <string>

namespace kr {

std::string ToLocal(const QString& text);
QString FromLocal(const std::string& text);

}  // namespace kr

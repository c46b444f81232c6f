// SPDX-License-Identifier: GPL-3.0-or-later
// Names and texts between our bytes (UTF-8) and the 16-bit code units the
// Windows registry keeps, and the registry's rule for comparing names.
//
// The conversion is lossless for any bytes: a byte that is not part of a valid
// UTF-8 sequence becomes the lone code unit 0xDC00 + byte, and such a unit
// turns back into that byte. Other lone surrogates (only another program can
// store them) become their three-byte form.
#pragma once

#include <string>

namespace kr::store {

std::u16string ToUtf16(const std::string& bytes);
std::string FromUtf16(const std::u16string& units);

// The form in which the registry compares two names: every code unit of the
// 16-bit form in lower case. Two names are the same name when their folded
// forms are equal; subkeys are listed in the order of their folded forms.
std::u16string FoldedName(const std::string& name);

}  // namespace kr::store

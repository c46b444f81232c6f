// SPDX-License-Identifier: GPL-3.0-or-later
// The program buttons file KR.CFG: five 568-byte records, 2840 bytes, no header,
// read and written as one block.
//   offset   0  4 bytes  IconIndex    signed 32-bit little-endian
//   offset   4 51 bytes  Description  length byte (0..50) + 50 bytes
//   offset  55 256 bytes IconSource   length byte + 255 bytes
//   offset 311 256 bytes ExecFile     length byte + 255 bytes
//   offset 567  1 byte   Active       0 or 1
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kr {

struct ProgramButton {
    std::int32_t IconIndex = 0;
    std::string Description;  // at most 50 bytes
    std::string IconSource;   // at most 255 bytes
    std::string ExecFile;     // at most 255 bytes
    bool Active = false;
};

using ProgramButtons = std::array<ProgramButton, 5>;

inline constexpr std::size_t ProgramButtonSize = 568;
inline constexpr std::size_t ButtonsFileSize = 5 * ProgramButtonSize;

std::string EncodeButtons(const ProgramButtons& buttons);  // exactly 2840 bytes
ProgramButtons DecodeButtons(const std::string& bytes);    // the first 2840 bytes count

// The buttons file in the launcher's own directory.
std::string ButtonsFilePath();

// Reads the file into buttons. A missing file clears Active of all five and
// keeps the rest; a file that cannot be read or is shorter than 2840 bytes
// throws kr::Error and leaves buttons as they were.
void LoadButtonsFile(ProgramButtons& buttons);

// Writes the five records (creating the directory and the file when needed);
// throws kr::Error when it cannot.
void SaveButtonsFile(const ProgramButtons& buttons);

}  // namespace kr

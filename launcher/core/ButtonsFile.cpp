// SPDX-License-Identifier: GPL-3.0-or-later
#include "ButtonsFile.h"

#include "platform/files.h"
#include "text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kr {

namespace {

// Turns five buttons into one block of fixed size and back, and loads or saves that block whole.
// EncodeButton and DecodeButton share the same offsets and must change together. Missing bytes are
// treated in two ways: DecodeButtons fills them with zeros, while LoadButtonsFile refuses a short
// file before it decodes anything.
constexpr std::size_t DescriptionField = 50;
constexpr std::size_t PathField = 255;

// A short string: one length byte, then the field's character bytes (unused ones zero).
void PutShortString(std::string& record, std::size_t offset, const std::string& text, std::size_t field) {
    const std::string kept = CutBytes(text, field);
    record[offset] = static_cast<char>(kept.size());
    // Equal lengths are exchanged, so the record keeps its size and the later offsets stay valid.
    record.replace(offset + 1, kept.size(), kept);
}

std::string GetShortString(const std::string& record, std::size_t offset, std::size_t field) {
    // The unsigned cast keeps lengths above 127 from turning negative. The limit stops a damaged
    // length from reaching into the next field: 200 in the description counts as 50.
    const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(record[offset]), field);
    return record.substr(offset + 1, length);
}

std::string EncodeButton(const ProgramButton& button) {
    std::string record(ProgramButtonSize, '\0');
    const auto index = static_cast<std::uint32_t>(button.IconIndex);
    // The lowest byte goes first; an index of -2 is 0xFFFFFFFE and is stored as FE FF FF FF.
    for (int i = 0; i < 4; ++i) record[i] = static_cast<char>((index >> (8 * i)) & 0xFF);
    PutShortString(record, 4, button.Description, DescriptionField);
    // Each offset is the previous one plus the length byte and the field: 4 + 1 + 50 = 55, then 55
    // + 1 + 255 = 311.
    PutShortString(record, 55, button.IconSource, PathField);
    PutShortString(record, 311, button.ExecFile, PathField);
    record[567] = button.Active ? 1 : 0;
    return record;
}

ProgramButton DecodeButton(const std::string& record) {
    ProgramButton button;
    std::uint32_t index = 0;
    for (int i = 0; i < 4; ++i) index |= static_cast<std::uint32_t>(static_cast<unsigned char>(record[i])) << (8 * i);
    button.IconIndex = static_cast<std::int32_t>(index);
    button.Description = GetShortString(record, 4, DescriptionField);
    button.IconSource = GetShortString(record, 55, PathField);
    button.ExecFile = GetShortString(record, 311, PathField);
    // Any value but zero counts as active, though EncodeButton writes just 0 or 1.
    button.Active = record[567] != 0;
    return button;
}

std::string SystemReason() { return std::strerror(errno); }

}  // namespace

std::string EncodeButtons(const ProgramButtons& buttons) {
    std::string bytes;
    bytes.reserve(ButtonsFileSize);
    for (const ProgramButton& button : buttons) bytes += EncodeButton(button);
    return bytes;
}

ProgramButtons DecodeButtons(const std::string& bytes) {
    std::string block = bytes.substr(0, ButtonsFileSize);
    block.resize(ButtonsFileSize, '\0');  // missing bytes count as zero
    ProgramButtons buttons;
    for (std::size_t k = 0; k < buttons.size(); ++k)
        buttons[k] = DecodeButton(block.substr(k * ProgramButtonSize, ProgramButtonSize));
    return buttons;
}

std::string ButtonsFilePath() {
    const std::string path = platform::JoinPath(platform::LauncherDirectory(), "KR.CFG");
    const auto found = platform::FindPath(path);
    // When nothing is found the plain path is returned, which gives SaveButtonsFile a name to
    // create.
    return found ? *found : path;
}

void LoadButtonsFile(ProgramButtons& buttons) {
    const std::string path = ButtonsFilePath();
    if (!platform::FileTest(path)) {
        for (ProgramButton& button : buttons) button.Active = false;
        return;
    }
    std::ifstream file(platform::FilePath(path), std::ios::binary);
    if (!file) throw Error("Cannot open the buttons file " + path + ": " + SystemReason());
    std::string block(ButtonsFileSize, '\0');
    // Cleared so that an older error cannot pose as the reason for a failed read; if the read sets
    // none, EIO stands in.
    errno = 0;
    file.read(block.data(), static_cast<std::streamsize>(block.size()));
    // Tested before the count, since a read error also delivers fewer bytes and would be reported
    // as a short file.
    if (file.bad()) throw Error("Cannot read the buttons file " + path + ": " + std::strerror(errno ? errno : EIO));
    if (static_cast<std::size_t>(file.gcount()) != ButtonsFileSize)
        throw Error("The buttons file " + path + " is shorter than " + std::to_string(ButtonsFileSize) + " bytes");
    // The caller's buttons change here, after every check has passed.
    buttons = DecodeButtons(block);
}

void SaveButtonsFile(const ProgramButtons& buttons) {
    const std::string path = ButtonsFilePath();
    std::error_code ec;
    std::filesystem::create_directories(platform::FilePath(path).parent_path(), ec);
    // A folder that already exists is no error, so this step can run before each save.
    if (ec) throw Error("Cannot create the folder of the buttons file " + path + ": " + ec.message());
    platform::WriteWholeFile(path, EncodeButtons(buttons), "the buttons file");
}

}  // namespace kr

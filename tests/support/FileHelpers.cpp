// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileHelpers.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace kr::test {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    // A bare file name has an empty parent path, which create_directories must not be given.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void MakeFile(const std::filesystem::path& path, bool executable, const std::string& text) {
    namespace fs = std::filesystem;
    WriteBytes(path, text);
    // Replaces the whole mode: 0700 or 0600 on POSIX, so group and others get no access.
    fs::permissions(path, executable ? fs::perms::owner_all : (fs::perms::owner_read | fs::perms::owner_write));
}

// Polls for up to 250 × 20 ms, about 5 seconds, then returns what the last pass read, so callers
// must check the size.
std::vector<std::string> WaitForLines(const std::filesystem::path& file, std::size_t count) {
    std::vector<std::string> lines;
    for (int i = 0; i < 250; ++i) {
        // Each pass rereads the file from its start; without this, earlier lines would be counted
        // twice.
        lines.clear();
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (lines.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return lines;
}

}  // namespace kr::test

// SPDX-License-Identifier: GPL-3.0-or-later
// Files as the tests read and write them: whole, as bytes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kr::test {

std::string ReadBytes(const std::filesystem::path& path);
// Writes the bytes over the file; missing parent folders are created.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
// A small shell script (missing parent folders are created), executable for
// its owner alone or not executable at all.
void MakeFile(const std::filesystem::path& path, bool executable = false, const std::string& text = "#!/bin/sh\n");
// The file's lines once it has at least count of them, or what it has after about 5 s.
std::vector<std::string> WaitForLines(const std::filesystem::path& file, std::size_t count);

}  // namespace kr::test

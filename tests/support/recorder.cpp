// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the game in launch tests: appends its working directory and
// then each argument, one per line, to the file named by KR_RECORD; then, for
// each name of the comma-separated KR_RECORD_ENV, NAME=value (or NAME unset).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    const char* out = std::getenv("KR_RECORD");
    if (!out) return 2;
    std::ofstream file(out, std::ios::app);
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    file << (ec ? "?" : cwd.string()) << '\n';
    for (int i = 0; i < argc; ++i) file << argv[i] << '\n';
    if (const char* names = std::getenv("KR_RECORD_ENV")) {
        std::istringstream list(names);
        for (std::string name; std::getline(list, name, ',');) {
            const char* value = std::getenv(name.c_str());
            file << name << (value ? "=" + std::string(value) : std::string(" unset")) << '\n';
        }
    }
    return 0;
}

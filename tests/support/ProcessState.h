// SPDX-License-Identifier: GPL-3.0-or-later
// Restores what a test of program starts changes in its own process: the
// current directory, PATH and the recorder's KR_RECORD, at the end of a test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kr::test {

struct ProcessState {
    std::filesystem::path cwd = std::filesystem::current_path();
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ~ProcessState() {
        std::filesystem::current_path(cwd);
        setenv("PATH", path.c_str(), 1);
        unsetenv("KR_RECORD");
    }
};

}  // namespace kr::test

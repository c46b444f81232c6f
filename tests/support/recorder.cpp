// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the game in launch tests: appends its working directory and
// then each argument, one per line, to the file named by KR_RECORD.
#include <cstdlib>
#include <fstream>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* out = std::getenv("KR_RECORD");
    if (!out) return 2;
    char cwd[4096];
    std::ofstream file(out, std::ios::app);
    file << (getcwd(cwd, sizeof cwd) ? cwd : "?") << '\n';
    for (int i = 0; i < argc; ++i) file << argv[i] << '\n';
    return 0;
}

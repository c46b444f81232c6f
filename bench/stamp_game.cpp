// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the game in bench/launch_latency.sh: its first instruction
// writes the wall clock (nanoseconds since the epoch) to the file $KR_STAMP.
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const char* out = std::getenv("KR_STAMP");
    if (!out) return 2;
    if (std::FILE* file = std::fopen(out, "w")) {
        std::fprintf(file, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fclose(file);
    }
    return 0;
}

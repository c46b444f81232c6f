// SPDX-License-Identifier: GPL-3.0-or-later
// The loop the fuzz drivers share: every cut of each good file, then random
// changes of good and hostile files, each case under a five-second alarm
// that counts as a hang. A driver gives its files and what to do with one.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace kr::fuzz {

struct Plan {
    const char* name = "fuzz";
    std::vector<std::string> seeds;    // good files: each cut at every length, then changed
    std::vector<std::string> hostile;  // read whole once, then changed like the seeds
    std::vector<std::uint32_t> interesting = {0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
    // Optional: a file of random bytes behind a kind's first bytes, as one more kind of change.
    std::function<std::string(const std::function<std::size_t(std::size_t)>& below)> randomFile;
};

struct Count {
    long long cases = 0;
    long long cuts = 0;  // of them, cuts of the good files
    double seconds = 0;
};

namespace detail {
inline const char* runName = "fuzz";
inline void Hang(int) {
    static const char text[] = ": a case took longer than 5 s (hang)\n";
    ssize_t ignored = ::write(2, runName, std::strlen(runName));
    ignored = ::write(2, text, sizeof text - 1);
    (void)ignored;
    ::_exit(2);
}
}  // namespace detail

// Arguments: [random cases, default 5000] [random seed, default 12].
inline Count Run(int argc, char** argv, const Plan& plan, const std::function<void(const std::string&)>& exercise) {
    const long long randomCases = argc > 1 ? std::atoll(argv[1]) : 5000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoll(argv[2])) : 12;
    detail::runName = plan.name;
    std::signal(SIGALRM, detail::Hang);
    const auto began = std::chrono::steady_clock::now();
    Count count;
    const auto one = [&](const std::string& bytes) {
        ++count.cases;
        ::alarm(5);
        exercise(bytes);
        ::alarm(0);
    };

    for (const std::string& good : plan.seeds)
        for (std::size_t size = 0; size <= good.size(); ++size) one(good.substr(0, size));
    count.cuts = count.cases;
    std::vector<std::string> pool = plan.seeds;
    for (const std::string& file : plan.hostile) {
        one(file);
        pool.push_back(file);
    }

    std::mt19937 random(seed);
    const std::function<std::size_t(std::size_t)> below = [&random](std::size_t n) {
        return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(random) : 0;
    };
    const std::size_t kinds = plan.randomFile ? 5 : 4;
    for (long long i = 0; i < randomCases; ++i) {
        std::string bytes = pool[below(pool.size())];
        switch (below(kinds)) {
        case 0:  // a few bytes changed
            for (std::size_t k = 0, n = 1 + below(8); k < n && !bytes.empty(); ++k)
                bytes[below(bytes.size())] = static_cast<char>(below(256));
            break;
        case 1: {  // a telling number written somewhere (offsets, lengths, counts)
            const std::uint32_t v = plan.interesting[below(plan.interesting.size())];
            const std::size_t at = below(bytes.size());
            for (int b = 0; b < 4 && at + b < bytes.size(); ++b) bytes[at + b] = static_cast<char>(v >> (8 * b));
            break;
        }
        case 2:  // changed and cut
            for (std::size_t k = 0, n = 1 + below(16); k < n && !bytes.empty(); ++k)
                bytes[below(bytes.size())] = static_cast<char>(below(256));
            bytes.resize(below(bytes.size() + 1));
            break;
        case 3: {  // random bytes behind a good first part
            bytes.resize(below(bytes.size() + 1));
            for (std::size_t k = 0, n = below(4096); k < n; ++k) bytes += static_cast<char>(below(256));
            break;
        }
        default:
            bytes = plan.randomFile(below);
            break;
        }
        one(bytes);
    }
    count.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return count;
}

}  // namespace kr::fuzz

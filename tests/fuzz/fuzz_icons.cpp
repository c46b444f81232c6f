// Feeds the icon readers damaged files: every cut of a set of good .ico files
// and Windows programs, then random changes of them and random bytes. Built
// with the address and undefined-behaviour sanitizers by tests/fuzz/run.sh;
// any crash or sanitizer report ends the run, a case that takes longer than
// a few seconds counts as a hang. Among the seeds are files of about 1 MB
// shaped to cost a careless reader time and memory.
#include "IconFiles.h"
#include "IconReaders.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using kr::test::IconSpec;

long long cases = 0;
long long decoded = 0;  // cases that still gave an icon

void Exercise(const std::string& bytes) {
    ++cases;
    ::alarm(5);
    std::optional<kr::IconImage> icons[5];
    icons[0] = kr::ReadIcoFile(bytes);
    for (int n = 0; n < 4; ++n) icons[n + 1] = kr::ReadPeIcon(bytes, n);
    kr::CountPeIcons(bytes);
    bool any = false;
    for (const auto& icon : icons) {
        if (!icon || icon->image.pixels.empty()) continue;
        any = true;
        const kr::RgbaImage preview = kr::ToPreview(icon->image);
        kr::EncodeBmp24(kr::GlyphFromPreview(preview));
    }
    if (any) ++decoded;
    kr::DesktopIconName(bytes);
    ::alarm(0);
}

void Hang(int) {
    static const char text[] = "fuzz_icons: a case took longer than 5 s (hang)\n";
    ssize_t ignored = ::write(2, text, sizeof text - 1);
    (void)ignored;
    ::_exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    const long long randomCases = argc > 1 ? std::atoll(argv[1]) : 5000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoll(argv[2])) : 12;
    std::signal(SIGALRM, Hang);
    const auto began = std::chrono::steady_clock::now();

    std::string pngEntry = kr::test::IcoFile({{32, 32, 32, 0x102030}});
    pngEntry.replace(22, 8, std::string("\x89PNG\r\n\x1a\n", 8));
    const std::vector<std::string> seeds = {
        kr::test::IcoFile({{16, 16, 4, 0xFF0000}, {32, 32, 8, 0x00FF00}, {48, 48, 32, 0x0000FF}}),
        kr::test::IcoFile({{32, 32, 24, 0x123456}}),
        pngEntry,
        kr::test::PeWithIconGroups({{{32, 32, 8, 0xFF0000}, {16, 16, 4, 0x00FF00}}, {{48, 48, 32, 0x0000FF}}}),
        kr::test::PeWithIconGroups({{{32, 32, 24, 0xABCDEF}}}),
        kr::test::PeWithIconGroups({}),
    };

    // Every cut of every good file.
    for (const std::string& good : seeds)
        for (std::size_t size = 0; size <= good.size(); ++size) Exercise(good.substr(0, size));
    const long long cuts = cases;
    // Files of about 1 MB shaped against the readers' time and memory: read
    // whole, then changed like the others.
    std::vector<std::string> pool = seeds;
    for (auto& hostile : kr::test::HostileIconFiles()) {
        Exercise(hostile.bytes);
        pool.push_back(std::move(hostile.bytes));
    }

    std::mt19937 random(seed);
    const auto below = [&random](std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(random) : 0; };
    const std::uint32_t interesting[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0x1000, 0x200};
    for (long long i = 0; i < randomCases; ++i) {
        std::string bytes = pool[below(pool.size())];
        switch (below(5)) {
        case 0:  // a few bytes changed
            for (std::size_t k = 0, n = 1 + below(8); k < n && !bytes.empty(); ++k)
                bytes[below(bytes.size())] = static_cast<char>(below(256));
            break;
        case 1: {  // a telling number written somewhere
            const std::uint32_t v = interesting[below(std::size(interesting))];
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
            const std::size_t keep = below(bytes.size() + 1);
            bytes.resize(keep);
            for (std::size_t k = 0, n = below(4096); k < n; ++k) bytes += static_cast<char>(below(256));
            break;
        }
        default: {  // random bytes with a file kind's first bytes
            std::string head = below(2) ? std::string("MZ") : std::string("\0\0\1\0", 4);
            for (std::size_t k = 0, n = below(8192); k < n; ++k) head += static_cast<char>(below(256));
            bytes = head;
            break;
        }
        }
        Exercise(bytes);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("fuzz_icons: %lld cases (%lld cuts of good files, %lld hostile and random; %lld still gave an icon), "
                "no crash, no hang, %.1f s\n",
                cases, cuts, cases - cuts, decoded, seconds);
    return 0;
}

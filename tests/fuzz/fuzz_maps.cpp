// Feeds the readers of the game's archives and maps damaged files: every cut
// of a set of good pak files, zip archives and maps, then random changes of
// them. Built with the address and undefined-behaviour sanitizers by
// tests/fuzz/run.sh; any crash or sanitizer report ends the run, a case that
// takes longer than a few seconds counts as a hang.
#include "GameArchives.h"
#include "GameData.h"
#include "GameMaps.h"
#include "MapTitle.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using kr::test::BspVersion;
using kr::test::Map;

long long cases = 0;
long long titles = 0;  // cases that still gave a title

void Title(kr::ArchiveSource& bsp) {
    const kr::MapTitleRead read = kr::ReadMapTitle(bsp);
    if (!read.title.empty()) ++titles;
    if (read.title.size() > kr::MaxTitleLength) std::abort();
}

void Exercise(const std::string& bytes) {
    ++cases;
    ::alarm(5);
    kr::MemorySource source(bytes);
    Title(source);
    const kr::PakDirectory pak = kr::ReadPakDirectory(source);
    for (const kr::ArchiveEntry& entry : pak.entries) {
        if (entry.offset > bytes.size() || entry.size > bytes.size() - entry.offset) std::abort();
        kr::MapNameOfEntry(entry.name);
        kr::SliceSource bsp(source, entry.offset, entry.size);
        Title(bsp);
    }
    std::string error;
    if (const auto zip = kr::ZipArchive::FromBytes(bytes, &error)) {
        for (std::size_t i = 0; i < zip->Entries().size(); ++i) {
            kr::MapNameOfEntry(zip->Entries()[i].name);
            if (const auto bsp = zip->OpenEntry(i)) Title(*bsp);
        }
    }
    kr::WorldspawnMessage(bytes);
    kr::PlainTitle(bytes);
    ::alarm(0);
}

void Hang(int) {
    static const char text[] = "fuzz_maps: a case took longer than 5 s (hang)\n";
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

    const std::string small29 = kr::test::MapBytes(kr::test::Entities("The \xc7old Hall\\n\x12\x13"), BspVersion::Bsp29, 16);
    const std::string small2 = kr::test::MapBytes("{ \"message\" \"BSP2 map\" }", BspVersion::Bsp2, 8);
    const std::string small2r = kr::test::MapBytes("// c\n{ message \"2PSB\" }", BspVersion::Bsp2Reversed, 0);
    const std::vector<kr::test::ArchiveFile> files = {
        {"maps/e1m1.bsp", small29}, {"progs.dat", "code"}, {"maps/dm2.bsp", small2}, {"maps/x.bsp", small2r}};
    const std::vector<std::string> seeds = {
        small29, small2, small2r, kr::test::PakBytes(files), kr::test::PakBytes({}), kr::test::Pk3Bytes(files),
    };

    // Every cut of every good file.
    for (const std::string& good : seeds)
        for (std::size_t size = 0; size <= good.size(); ++size) Exercise(good.substr(0, size));
    const long long cuts = cases;

    std::mt19937 random(seed);
    const auto below = [&random](std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(random) : 0; };
    const std::uint32_t interesting[] = {0, 1, 12, 29, 64, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0x80000000u,
                                         0xFFFFFFC0u, 0xFFFFFFFFu, 0x1000, 0x4000};
    for (long long i = 0; i < randomCases; ++i) {
        std::string bytes = seeds[below(seeds.size())];
        switch (below(4)) {
        case 0:  // a few bytes changed
            for (std::size_t k = 0, n = 1 + below(8); k < n && !bytes.empty(); ++k)
                bytes[below(bytes.size())] = static_cast<char>(below(256));
            break;
        case 1: {  // a telling number written somewhere (offsets, lengths, versions)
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
        default: {  // random bytes behind a good first part
            const std::size_t keep = below(bytes.size() + 1);
            bytes.resize(keep);
            for (std::size_t k = 0, n = below(4096); k < n; ++k) bytes += static_cast<char>(below(256));
            break;
        }
        }
        Exercise(bytes);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("fuzz_maps: %lld cases (%lld cuts of good files, %lld random; %lld titles still read), "
                "no crash, no hang, %.1f s\n",
                cases, cuts, cases - cuts, titles, seconds);
    return 0;
}

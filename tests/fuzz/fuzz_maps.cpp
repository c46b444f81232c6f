// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds the readers of the game's archives and maps damaged files: every cut
// of a set of good pak files, zip archives and maps, then random changes of
// them. Built with the address and undefined-behaviour sanitizers by
// tests/fuzz/run.sh; any crash or sanitizer report ends the run, a case that
// takes longer than a few seconds counts as a hang.
#include "GameArchives.h"
#include "GameData.h"
#include "GameMaps.h"
#include "MapTitle.h"

#include "FuzzDriver.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kr::test::BspVersion;
using kr::test::Map;

long long titles = 0;  // cases that still gave a title

void Title(const kr::ByteSource& bsp) {
    const kr::MapTitleRead read = kr::ReadMapTitle(bsp);
    if (!read.title.empty()) ++titles;
    if (read.title.size() > kr::MaxTitleLength) std::abort();
}

void Exercise(const std::string& bytes) {
    kr::BytesSource source(bytes);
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
}

}  // namespace

int main(int argc, char** argv) {
    const std::string small29 =
        kr::test::MapBytes(kr::test::Entities("The \xc7old Hall\\n\x12\x13"), BspVersion::Bsp29, 16);
    const std::string small2 = kr::test::MapBytes("{ \"message\" \"BSP2 map\" }", BspVersion::Bsp2, 8);
    const std::string small2r = kr::test::MapBytes("// c\n{ message \"2PSB\" }", BspVersion::Bsp2Reversed, 0);
    const std::vector<kr::test::ArchiveFile> files = {{"maps/e1m1.bsp", small29},
                                                      {"progs.dat", "code"},
                                                      {"maps/dm2.bsp", small2},
                                                      {"maps/x.bsp", small2r}};
    kr::fuzz::Plan plan;
    plan.name = "fuzz_maps";
    plan.seeds = {
        small29, small2, small2r, kr::test::PakBytes(files), kr::test::PakBytes({}), kr::test::Pk3Bytes(files),
    };
    plan.interesting = {0,      1,          12,          29,          64,          0x7F,   0x80,  0xFF,
                        0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFC0u, 0xFFFFFFFFu, 0x1000, 0x4000};
    const kr::fuzz::Count count = kr::fuzz::Run(argc, argv, plan, Exercise);
    std::printf("fuzz_maps: %lld cases (%lld cuts of good files, %lld random; %lld titles still read), "
                "no crash, no hang, %.1f s\n",
                count.cases, count.cuts, count.cases - count.cuts, titles, count.seconds);
    return 0;
}
